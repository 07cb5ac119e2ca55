// The editable grid, driven as the user drives it: keys and clicks sent to
// the widgets that have them, events recorded in the order they come.
#include "platform/rejilladatos.h"

#include "support/entorno.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Builds an 8 by 8 icon filled with one colour, so picture value items get distinct images without
// loading any file.
QIcon Color(Qt::GlobalColor c) {
    QPixmap p(8, 8);
    p.fill(c);
    return QIcon(p);
}

}  // namespace

// Each test gets a new window with a four-column grid above a line edit, bound to a five-row
// array. Every grid handler appends a fixed text to a string list, and tests compare the list,
// joined with "|", against the sequence they expect.
class Rejilla : public PruebaTolvek {
protected:
    // The order matters: captions are set and the array is bound before the window is shown, and
    // the handlers are installed only at the end, so nothing raised while showing and focusing
    // reaches the log.
    void SetUp() override {
        PruebaTolvek::SetUp();
        ventana = std::make_unique<QWidget>();
        auto* capa = new QVBoxLayout(ventana.get());
        g = new RejillaDatos(4, ventana.get());
        otro = new QLineEdit(ventana.get());
        capa->addWidget(g);
        capa->addWidget(otro);
        for (int k = 0; k < 4; ++k) g->Columns(k).Caption("C" + QString::number(k));
        Llena(5);
        ventana->resize(520, 300);
        ventana->show();
        // Focus only lands in the active window, so the window is activated before the grid asks
        // for focus; otherwise later keys would not reach the grid.
        QApplication::setActiveWindow(ventana.get());
        g->setFocus();
        QApplication::processEvents();
        // Installed after processEvents, so pending show and focus events have already been
        // handled and the log starts empty.
        Registra();
    }
    // Resetting the window first deletes the grid and the line edit it owns, and any other child
    // widget a test added, before the base fixture is torn down.
    void TearDown() override {
        ventana.reset();
        PruebaTolvek::TearDown();
    }

    // Array rows 1 to n, columns 0 to 3, each cell "row,column".
    void Llena(int n) {
        // Each call makes a new array and rebinds it, so looped cases each start from the same
        // contents, for example "2,1" in array row 2, column 1.
        matriz = std::make_shared<GridDataArray>();
        // Rows start at 1, so model row i shows array row i+1; Centro and Muestra subtract 1 for
        // that reason. With n = 5 the model has 5 rows.
        matriz->Redimensiona(1, n, 0, 3);
        for (int f = 1; f <= n; ++f)
            for (int c = 0; c < 4; ++c) matriz->GrabaCelda(f, c, QStringLiteral("%1,%2").arg(f).arg(c));
        // The grid holds this same object rather than a copy; the first test proves it by writing
        // to the array and reading the model.
        g->MatrizEnlazada(matriz);
    }

    void Registra() {
        // Reads the cancel flag each time it fires. With 0 the edit opens; with 1 no edit starts
        // and later keys arrive as plain keys.
        g->BeforeColEdit = [this](int c, int k, int& cancel) {
            ev << QStringLiteral("BeforeColEdit %1 %2").arg(c).arg(k);
            cancel = cancelaEdicion;
        };
        // Logs the column, the old value and the column's current Value, which is the new text, so
        // "BeforeColUpdate 1 2,1 x" means column 1 held "2,1" and now holds "x".
        g->BeforeColUpdate = [this](int c, const QString& viejo, int& cancel) {
            ev << QStringLiteral("BeforeColUpdate %1 %2 %3").arg(c).arg(viejo, g->Columns(c).Value());
            cancel = cancelaGuardado;
        };
        g->AfterColUpdate = [this](int c) { ev << QStringLiteral("AfterColUpdate %1").arg(c); };
        g->AfterColEdit = [this](int c) { ev << QStringLiteral("AfterColEdit %1").arg(c); };
        // When this cancels, the cursor stays, but an open edit has already been stored before it
        // fires, as the cancel test shows with "x" kept on row 2.
        g->BeforeRowColChange = [this](int& cancel) {
            ev << QStringLiteral("BeforeRowColChange");
            cancel = cancelaMovimiento;
        };
        // The expected logs show the cell being left: after putting the cursor on array row 2,
        // column 1, any move logs "RowColChange 2 1".
        g->RowColChange = [this](int f, int c) { ev << QStringLiteral("RowColChange %1 %2").arg(f).arg(c); };
        g->LostFocus = [this] { ev << QStringLiteral("LostFocus"); };
        // The tests pair Qt keys with these codes: Tab gives 9, Down 40, Return 13, F2 113 and the
        // X key 88.
        g->KeyDown = [this](int& k, int) { ev << QStringLiteral("KeyDown %1").arg(k); };
        // Carries the character rather than the key: typing "x" gives KeyDown 88 but KeyPress 120.
        // Taken by reference, so a handler may change it or zero it.
        g->KeyPress = [this](int& k) { ev << QStringLiteral("KeyPress %1").arg(k); };
        // Only the button is logged: 1 for the left button and 2 for the right in these tests.
        g->MouseDown = [this](int b, int, int, int) { ev << QStringLiteral("MouseDown %1").arg(b); };
        g->ButtonClick = [this](int c) { ev << QStringLiteral("ButtonClick %1").arg(c); };
        // Fires when text typed into a value-list column matches no item; the case that expects it
        // gets no update events and keeps the old value.
        g->ValueItemError = [this](int c) { ev << QStringLiteral("ValueItemError %1").arg(c); };
    }

    // Puts the cursor on a cell (array row) and forgets the events of the move.
    void Pon(int filaMatriz, int col) {
        // FilaActual counts from the first row shown, so the array row minus PrimeraFila gives it.
        // With PrimeraFila 1, array row 2 becomes FilaActual 1.
        g->FilaActual(filaMatriz - g->PrimeraFila());
        g->ColumnaActual(col);
        ev.clear();
    }
    // The inverse of Pon: with PrimeraFila 100 and FilaActual 3 it gives array row 103.
    int FilaCursor() { return g->PrimeraFila() + g->FilaActual(); }


    // The model row is the array row minus 1. Scrolling first brings the cell into view, so
    // visualRect gives a real rectangle to click on.
    QPoint Centro(int filaMatriz, int col) {
        const QModelIndex i = g->model()->index(filaMatriz - 1, col);
        g->scrollTo(i);
        return g->visualRect(i).center();
    }
    // The press and release go straight to the viewport, which receives an item view's mouse
    // input, at the viewport-local point together with its global position. A double click adds
    // DblClick and a second release after the first pair, the sequence a real double click
    // produces.
    void Clic(const QPoint& p, Qt::MouseButton b = Qt::LeftButton, bool doble = false) {
        QWidget* vp = g->viewport();
        const QPoint gl = vp->mapToGlobal(p);
        QMouseEvent pulsa(QEvent::MouseButtonPress, p, gl, b, b, Qt::NoModifier);
        QApplication::sendEvent(vp, &pulsa);
        QMouseEvent suelta(QEvent::MouseButtonRelease, p, gl, b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &suelta);
        if (!doble) return;
        QMouseEvent dos(QEvent::MouseButtonDblClick, p, gl, b, b, Qt::NoModifier);
        QApplication::sendEvent(vp, &dos);
        QApplication::sendEvent(vp, &suelta);
    }
    // Reads the model's display text, which can differ from the array: a value item stored as "56"
    // shows "int", and a picture with a matching item shows no text.
    QString Muestra(int filaMatriz, int col) { return g->model()->index(filaMatriz - 1, col).data().toString(); }

    // The window owns the grid and the line edit, so the raw pointers below stay valid until
    // TearDown resets it.
    std::unique_ptr<QWidget> ventana;
    RejillaDatos* g = nullptr;
    QLineEdit* otro = nullptr;
    // Replaced on each Llena; tests read and write this pointer to check what the grid stored.
    ArrayDatos matriz;
    QStringList ev;
    // Handlers read these flags on every call, so a test can change them between keys; 1 cancels
    // and 0 allows.
    int cancelaEdicion = 0, cancelaGuardado = 0, cancelaMovimiento = 0;
};

TEST_F(Rejilla, ShowsTheBoundArrayWhereItIsAndReadsItAgainOnRequest) {
    EXPECT_EQ(g->MatrizEnlazada(), matriz);
    EXPECT_EQ(g->model()->rowCount(), 5);
    EXPECT_EQ(g->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("C2"));
    EXPECT_EQ(FilaCursor(), 1);
    EXPECT_EQ(g->ColumnaActual(), 0);
    // No copy: the grid shows what the array holds now.
    matriz->GrabaCelda(4, 2, QStringLiteral("por código"));
    EXPECT_EQ(Muestra(4, 2), QStringLiteral("por código"));
    // What the user types is stored in the window's own array.
    Pon(3, 1);
    Escribe(QStringLiteral("ab"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(matriz->LeeCelda(3, 1), QStringLiteral("ab"));

    // Grown and shrunk by code: Reenlaza keeps the cursor where it can.
    Pon(5, 2);
    // From array row 5, growing to 8 rows keeps the cursor on row 5, column 2. Shrinking to 2 rows
    // moves it to the last row left, row 2.
    matriz->Redimensiona(1, 8, 0, 3);
    g->Reenlaza();
    EXPECT_EQ(g->model()->rowCount(), 8);
    EXPECT_EQ(FilaCursor(), 5);
    EXPECT_EQ(g->ColumnaActual(), 2);
    matriz->Redimensiona(1, 2, 0, 3);
    g->Reenlaza();
    EXPECT_EQ(FilaCursor(), 2);
    // Binding and rebinding must raise no handler; if the log is not empty, the assertion prints
    // it.
    EXPECT_TRUE(ev.isEmpty()) << ev.join(u'|').toStdString();  // binding raises no events

    // An array created but never dimensioned: no rows, no cursor, no edit.
    g->MatrizEnlazada(std::make_shared<GridDataArray>());
    EXPECT_EQ(g->model()->rowCount(), 0);
    EXPECT_EQ(g->FilaActual(), -1);
    EXPECT_EQ(g->Columns(1).Value(), QString());
    Escribe(QStringLiteral("x"));
    EXPECT_FALSE(g->EnEdicion());
    EXPECT_FALSE(g->grab().isNull());

    // Hiding through the column object is checked against the table view's own column hiding.
    g->Columns(3).Visible(false);
    EXPECT_TRUE(g->isColumnHidden(3));
}

// Each case opens an edit on array row 2, column 1 by typing "x", then leaves it in its own way.
// The log must read: the edit's events, the move's own input events, the store, then any row
// change.
TEST_F(Rejilla, AnEditThenAMoveRaiseTheirEventsInOrder) {
    // The X key gives KeyDown 88 and KeyPress 120, and BeforeColEdit reports column 1 and the
    // character 120 that opened the edit.
    const QString editar = QStringLiteral("KeyDown 88|KeyPress 120|BeforeColEdit 1 120");
    // The old value "2,1" comes from Llena and the new one is the typed "x".
    const QString guardar = QStringLiteral("BeforeColUpdate 1 2,1 x|AfterColUpdate 1|AfterColEdit 1");
    struct Caso {
        const char* nombre;
        std::function<void()> mueve;
        QString antes;      // events of the move's own key or click
        QString despues;    // events after the edit's
        int fila, col;      // where the cursor ends (array row)
    } casos[] = {
        {"click on another cell", [&] { Clic(Centro(4, 2)); }, "MouseDown 1|", "|BeforeRowColChange|RowColChange 2 1", 4, 2},
        {"Tab", [&] { Tecla(Qt::Key_Tab); }, "KeyDown 9|", "|BeforeRowColChange|RowColChange 2 1", 2, 2},
        {"Down", [&] { Tecla(Qt::Key_Down); }, "KeyDown 40|", "|BeforeRowColChange|RowColChange 2 1", 3, 1},
        {"Enter", [&] { Tecla(Qt::Key_Return, "\r"); }, "KeyDown 13|KeyPress 13|", "", 2, 1},
        {"code: ColumnaActual", [&] { g->ColumnaActual(3); }, "", "|BeforeRowColChange|RowColChange 2 1", 2, 3},
        {"code: FilaActual", [&] { g->FilaActual(g->FilaActual() + 2); }, "", "|BeforeRowColChange|RowColChange 2 1", 4, 1},
        {"code: ColumnaActual on its own cell", [&] { g->ColumnaActual(1); }, "", "", 2, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Refilling resets the cell to "2,1" and the cursor to (2,1) for every case.
        Llena(5);
        Pon(2, 1);
        Escribe(QStringLiteral("x"));
        ASSERT_TRUE(g->EnEdicion());
        c.mueve();
        // For Tab the log is "...BeforeColEdit 1 120|KeyDown 9|BeforeColUpdate 1 2,1
        // x|AfterColUpdate 1|AfterColEdit 1|BeforeRowColChange|RowColChange 2 1". Enter, or
        // setting the column the cursor is already on, stores the edit but raises no move events.
        EXPECT_EQ(ev.join(u'|'), editar + "|" + c.antes + guardar + c.despues);
        EXPECT_FALSE(g->EnEdicion());
        // Whichever way the cursor moves, the typed text is stored in the cell that was left.
        EXPECT_EQ(matriz->LeeCelda(2, 1), QStringLiteral("x"));
        EXPECT_EQ(FilaCursor(), c.fila);
        EXPECT_EQ(g->ColumnaActual(), c.col);
    }
}

// Tab and Shift+Tab go from cell to cell of the columns shown; past the last
// cell or before the first they leave the grid, an open edit stored.
TEST_F(Rejilla, TabLeavesTheGridPastItsLastCellAndShiftTabBeforeItsFirst) {
    // Put before the grid in the tab order so Shift+Tab from the first cell has a widget to go to;
    // the other line edit already follows the grid.
    auto* antes = new QLineEdit(ventana.get());
    antes->show();
    QWidget::setTabOrder(antes, g);
    const struct {
        int fila, col;  // array row
        const char* escrito;
        bool atras;
        int oculta;  // a column hidden, or -1
        QWidget* foco;
        int filaDespues, colDespues;
    } casos[] = {
        {5, 3, "", false, -1, otro, 5, 3},  {5, 3, "x", false, -1, otro, 5, 3},
        {1, 0, "", true, -1, antes, 1, 0},  {1, 0, "x", true, -1, antes, 1, 0},
        {2, 0, "", true, -1, g, 1, 3},      {1, 1, "", true, 0, antes, 1, 1},
        {5, 2, "x", false, 3, otro, 5, 2},
    };
    // The cases are: Tab from the last cell (5,3) goes to the following widget; Shift+Tab from
    // (1,0) goes to the one before; Shift+Tab from (2,0) wraps to (1,3) and stays in the grid;
    // with column 0 hidden, (1,1) counts as the first cell; with column 3 hidden, (5,2) counts as
    // the last.
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.fila << "," << c.col << (c.atras ? " Shift+Tab" : " Tab"));
        Llena(5);
        // Every column except the case's hidden one is shown again, so a column hidden by an
        // earlier case does not carry over.
        for (int k = 0; k < 4; ++k) g->Columns(k).Visible(k != c.oculta);
        Pon(c.fila, c.col);
        // Focus is given back because the previous case ended with it on another widget.
        g->setFocus();
        Escribe(c.escrito);
        // A real Shift+Tab arrives as Key_Backtab with Shift held, so both are sent.
        Tecla(c.atras ? Qt::Key_Backtab : Qt::Key_Tab, {}, nullptr, c.atras ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.foco);
        EXPECT_FALSE(g->EnEdicion());
        EXPECT_EQ(FilaCursor(), c.filaDespues);
        EXPECT_EQ(g->ColumnaActual(), c.colDespues);
        // Only cases that typed something check the array: leaving the grid must have stored the
        // open edit.
        if (*c.escrito) EXPECT_EQ(matriz->LeeCelda(c.fila, c.col), QString::fromUtf8(c.escrito));
    }
}

TEST_F(Rejilla, CancelledEventsKeepTheOldValueOrTheCursor) {
    struct Caso {
        const char* nombre;
        int* cancela;
        QString teclas;     // typed, then Enter (or Escape when "esc")
        QString eventos;
        QString valor;
        int fila;
    } casos[] = {
        {"BeforeColEdit", &cancelaEdicion, "x", "KeyDown 88|KeyPress 120|BeforeColEdit 1 120|KeyDown 13|KeyPress 13",
         "2,1", 2},
        {"BeforeColUpdate", &cancelaGuardado, "x",
         "KeyDown 88|KeyPress 120|BeforeColEdit 1 120|KeyDown 13|KeyPress 13|BeforeColUpdate 1 2,1 x|AfterColEdit 1",
         "2,1", 2},
        {"Escape", nullptr, "esc", "KeyDown 88|KeyPress 120|BeforeColEdit 1 120|KeyDown 27|KeyPress 27|AfterColEdit 1",
         "2,1", 2},
        {"BeforeRowColChange", &cancelaMovimiento, "down",
         "KeyDown 88|KeyPress 120|BeforeColEdit 1 120|KeyDown 40|BeforeColUpdate 1 2,1 x|AfterColUpdate 1|"
         "AfterColEdit 1|BeforeRowColChange",
         "x", 2},
        {"nothing changed", nullptr, "same",
         "KeyDown 113|BeforeColEdit 1 0|KeyDown 13|KeyPress 13|AfterColEdit 1", "2,1", 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // All flags are cleared each time, so only the flag of the current case is set.
        cancelaEdicion = cancelaGuardado = cancelaMovimiento = 0;
        Llena(5);
        Pon(2, 1);
        if (c.cancela) *c.cancela = 1;
        // F2 opens the edit without a character, so BeforeColEdit gets key 0 and there is no
        // KeyPress. Enter then finds the value unchanged and raises only AfterColEdit.
        if (c.teclas == "same") Tecla(Qt::Key_F2);
        else Escribe(QStringLiteral("x"));
        if (c.teclas == "esc") Tecla(Qt::Key_Escape, "\x1b");
        else if (c.teclas == "down") Tecla(Qt::Key_Down);
        else Tecla(Qt::Key_Return, "\r");
        // A cancelled BeforeColEdit leaves Enter as a plain key and the value "2,1". A cancelled
        // BeforeColUpdate gives AfterColEdit without AfterColUpdate. A cancelled row change keeps
        // the stored "x" with the cursor still on row 2.
        EXPECT_EQ(ev.join(u'|'), c.eventos);
        EXPECT_EQ(matriz->LeeCelda(2, 1), c.valor);
        // The array and the display must agree, so a cancelled store leaves no typed text on
        // screen.
        EXPECT_EQ(Muestra(2, 1), c.valor);
        EXPECT_EQ(FilaCursor(), c.fila);
        EXPECT_FALSE(g->EnEdicion());
    }
}

TEST_F(Rejilla, KeyPressSeesEveryKeyFirstAndMaySwallowOrChangeIt) {
    // As windows do: Enter checks the cell and moves on, and texts are upper case.
    g->KeyPress = [this](int& k) {
        ev << QStringLiteral("KeyPress %1").arg(k);
        // Enter handled here moves one column: with no editor open from column 0 to 1, and later,
        // with an editor open, from 1 to 2 once the edit is stored.
        if (k == 13) g->ColumnaActual(g->ColumnaActual() + 1);
        else if (k == '#') k = 0;
        else k = QChar(k).toUpper().unicode();
    };
    Pon(2, 0);
    Tecla(Qt::Key_Return, "\r");  // no editor open
    EXPECT_EQ(g->ColumnaActual(), 1);
    ev.clear();
    // "a" is raised to 65 and opens the edit with that key; "#" is zeroed and swallowed with only
    // its KeyPress logged; "b" becomes "B", so the cell stores "AB".
    Escribe(QStringLiteral("a#b"));
    // With the edit open, the focus is on the grid's QLineEdit editor, checked here by class name.
    EXPECT_EQ(QApplication::focusWidget()->metaObject()->className(), QByteArray("QLineEdit"));
    Tecla(Qt::Key_Return, "\r");  // with the editor open
    EXPECT_EQ(matriz->LeeCelda(2, 1), QStringLiteral("AB"));
    EXPECT_EQ(g->ColumnaActual(), 2);
    // The trailing row change comes from the handler's own column move, which runs after the
    // store.
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyDown 65|KeyPress 97|BeforeColEdit 1 65|KeyPress 35|KeyDown 66|"
                                             "KeyPress 98|KeyDown 13|KeyPress 13|BeforeColUpdate 1 2,1 AB|"
                                             "AfterColUpdate 1|AfterColEdit 1|BeforeRowColChange|RowColChange 2 1"));
    // A swallowed first key starts no edit.
    ev.clear();
    // Zeroing the first key leaves nothing to open an edit, so only its KeyPress is logged.
    Escribe(QStringLiteral("#"));
    EXPECT_FALSE(g->EnEdicion());
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyPress 35"));
    // Delete is a key, not a character.
    ev.clear();
    // Although it carries a text, Delete logs only KeyDown 46 and no KeyPress.
    Tecla(Qt::Key_Delete, QStringLiteral("\x7f"));
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyDown 46"));
}

TEST_F(Rejilla, ALockedColumnTakesNoEditButKeyPressStillSeesTheKey) {
    g->Columns(0).Locked(true);
    g->Columns(2).Locked(true);
    g->Columns(2).CasillaVerificacion(true);
    g->KeyPress = [this](int& k) {
        ev << QStringLiteral("KeyPress %1").arg(k);
        // Only a key that reaches KeyPress on a locked column beeps. Here that is "x"; F2 and the
        // double click reach no KeyPress, so the count is 1.
        if (g->Columns(g->ColumnaActual()).Locked()) Beep();
    };
    Pon(2, 0);
    Escribe(QStringLiteral("x"));
    Tecla(Qt::Key_F2);
    // A double click on a locked cell raises MouseDown but opens no edit.
    Clic(Centro(2, 0), Qt::LeftButton, true);
    EXPECT_FALSE(g->EnEdicion());
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyDown 88|KeyPress 120|KeyDown 113|MouseDown 1"));
    EXPECT_EQ(pitido.Pitidos, 1);
    EXPECT_EQ(matriz->LeeCelda(2, 0), QStringLiteral("2,0"));
    // A locked check box does not toggle either.
    matriz->GrabaCelda(2, 2, QStringLiteral("0"));
    Clic(Centro(2, 2));
    Tecla(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(matriz->LeeCelda(2, 2), QStringLiteral("0"));
    EXPECT_EQ(pitido.Pitidos, 2);
}

TEST_F(Rejilla, LostFocusOnlyWhenAnotherControlOfTheWindowTakesTheFocus) {
    Pon(2, 1);
    Escribe(QStringLiteral("x"));  // focus to the grid's own editor
    ASSERT_TRUE(g->EnEdicion());
    // The editor is a widget separate from the grid, kept here to check later that keys return to
    // it.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, g);
    // Another window, as a message box is: the edit stays open.
    QDialog caja;
    auto* lineaCaja = new QLineEdit(&caja);
    caja.show();
    QApplication::setActiveWindow(&caja);
    lineaCaja->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), lineaCaja);
    caja.hide();
    QApplication::setActiveWindow(ventana.get());
    // Focus is given to the grid itself while the edit is open; the next keys are forwarded to the
    // editor, which takes the focus back.
    g->setFocus();  // the grid itself, with the edit still open: keys go on into the edit
    QApplication::processEvents();
    EXPECT_TRUE(g->EnEdicion());
    Escribe(QStringLiteral("y"));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // The round trip to the dialog added nothing to the log: no store and no LostFocus.
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyDown 88|KeyPress 120|BeforeColEdit 1 120|KeyDown 89|KeyPress 121"));
    // Another control: the edit is stored first.
    ev.clear();
    // A sibling control taking the focus stores the edit first; LostFocus comes after
    // AfterColEdit.
    otro->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ev.join(u'|'),
              QStringLiteral("BeforeColUpdate 1 2,1 xy|AfterColUpdate 1|AfterColEdit 1|LostFocus"));
    // Focus going nowhere is not a move to another control.
    g->setFocus();
    ev.clear();
    // After clearFocus no widget of the window holds the focus, which is not a move to another
    // control, so nothing is logged.
    g->clearFocus();
    QApplication::processEvents();
    EXPECT_TRUE(ev.isEmpty()) << ev.join(u'|').toStdString();
}

TEST_F(Rejilla, ValueItemsShowTextsAndStoreTheValueOfTheTextTyped) {
    // Each item pairs a stored value with the text shown. Items are numbered from 0 to Count minus
    // 1, so Item(3) of three items fails with the out-of-range number.
    auto tipos = g->Columns(1).ValueItems();
    tipos.Add("56", "int");
    tipos.Add("167", "varchar");
    tipos.Add("61", "datetime");
    EXPECT_EQ(tipos.Count(), 3);
    EXPECT_EQ(tipos.Item(1).DisplayValue, QStringLiteral("varchar"));
    EXPECT_EQ(FalloDe([&] { tipos.Item(3); }).Numero, errnum::FueraDeIntervalo);
    struct Caso {
        const char* escrito;
        QString guardado;
        QString eventos;
        int tecla = Qt::Key_F2, codigo = 113;  // opens the edit: F4 and Alt+Down with the list shown
        Qt::KeyboardModifiers mods = {};
    } casos[] = {
        {"VarChar", "167", "BeforeColUpdate 1 56 VarChar|AfterColUpdate 1|AfterColEdit 1"},
        {"datetime", "61", "BeforeColUpdate 1 56 datetime|AfterColUpdate 1|AfterColEdit 1"},
        {"text", "56", "ValueItemError 1|AfterColEdit 1"},  // not in the list
        {"int", "56", "AfterColEdit 1", Qt::Key_F4, 115},
        {"datetime", "61", "BeforeColUpdate 1 56 datetime|AfterColUpdate 1|AfterColEdit 1", Qt::Key_Down, 40, Qt::AltModifier},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escrito);
        Llena(3);
        // Row 2 holds "56", an item value, and shows "int"; row 3 holds a text that matches no
        // item and is shown unchanged.
        matriz->GrabaCelda(2, 1, "56");
        matriz->GrabaCelda(3, 1, "no es un tipo");
        EXPECT_EQ(Muestra(2, 1), QStringLiteral("int"));
        EXPECT_EQ(Muestra(3, 1), QStringLiteral("no es un tipo"));
        Pon(2, 1);
        // F2 opens the combo with its list closed, while F4 and Alt+Down open it with the list
        // shown; all three raise BeforeColEdit with key 0.
        Tecla(c.tecla, {}, nullptr, c.mods);
        EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyDown %1|BeforeColEdit 1 0").arg(c.codigo));
        // The editor is a QComboBox set as the index widget of the current cell.
        auto* combo = qobject_cast<QComboBox*>(g->indexWidget(g->currentIndex()));
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->view()->isVisible(), c.tecla != Qt::Key_F2);
        // The list is closed so the typed text goes into the combo's edit field.
        combo->hidePopup();
        EXPECT_EQ(FilaCursor(), 2);
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->currentText(), QStringLiteral("int"));
        ev.clear();
        // The field is cleared and the text retyped. "VarChar" matches "varchar" regardless of
        // case and stores "167", and the log keeps the text as typed. "text" matches nothing and
        // raises ValueItemError. "int" gives back the same value, so nothing is updated.
        combo->setEditText(QString());
        Escribe(QString::fromLatin1(c.escrito));
        Tecla(Qt::Key_Return, "\r");
        // Every KeyDown and KeyPress pair is removed, so only the edit's own events are compared.
        EXPECT_EQ(ev.join(u'|').remove(QRegularExpression("KeyDown \\d+\\|KeyPress \\d+\\|")), c.eventos);
        EXPECT_EQ(matriz->LeeCelda(2, 1), c.guardado);
    }
    // Its list closed, Down goes to the next row and leaves the value as it was.
    Llena(3);
    matriz->GrabaCelda(2, 1, "56");
    Pon(2, 1);
    // F4 opens the list and it is closed again; Down then acts as a row move rather than choosing
    // an item.
    Tecla(Qt::Key_F4);
    qobject_cast<QComboBox*>(g->indexWidget(g->currentIndex()))->hidePopup();
    Tecla(Qt::Key_Down);
    EXPECT_EQ(FilaCursor(), 3);
    EXPECT_EQ(matriz->LeeCelda(2, 1), QStringLiteral("56"));
}

TEST_F(Rejilla, CheckBoxesAndPicturesTakeTheirNextValueAsAnEdit) {
    // Per the expected values, the check box stores "-1" when checked and "0" when not.
    g->Columns(2).CasillaVerificacion(true);
    auto estado = g->Columns(3).ValueItems();
    estado.Add("N", Color(Qt::red));
    estado.Add("S", Color(Qt::green));
    estado.Add("X", Color(Qt::blue));
    matriz->GrabaCelda(2, 2, "0");
    matriz->GrabaCelda(2, 3, "S");
    Pon(2, 1);
    // The click first moves from column 1 to column 2, then toggles the box as an edit opened with
    // key 0, from "0" to "-1".
    Clic(Centro(2, 2));
    EXPECT_EQ(matriz->LeeCelda(2, 2), QStringLiteral("-1"));
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("MouseDown 1|BeforeRowColChange|RowColChange 2 1|BeforeColEdit 2 0|"
                                             "BeforeColUpdate 2 0 -1|AfterColUpdate 2|AfterColEdit 2"));
    ev.clear();
    // Space toggles back, and BeforeColEdit reports the space character, 32.
    Tecla(Qt::Key_Space, " ");
    EXPECT_EQ(matriz->LeeCelda(2, 2), QStringLiteral("0"));
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyDown 32|KeyPress 32|BeforeColEdit 2 32|"
                                             "BeforeColUpdate 2 -1 0|AfterColUpdate 2|AfterColEdit 2"));
    // With the store cancelled, Space leaves the value at "0".
    cancelaGuardado = 1;
    Tecla(Qt::Key_Space, " ");
    EXPECT_EQ(matriz->LeeCelda(2, 2), QStringLiteral("0"));
    cancelaGuardado = 0;
    // Typing other keys into a check box edits nothing.
    Escribe("a");
    EXPECT_FALSE(g->EnEdicion());
    EXPECT_EQ(matriz->LeeCelda(2, 2), QStringLiteral("0"));

    // Pictures go round their items; a value not among them goes to the first.
    EXPECT_EQ(Muestra(2, 3), QString());  // the picture, not the text
    QStringList vistos;
    // Each click moves to the next item and wraps after the last, so from "S" the values run X, N,
    // S.
    for (int k = 0; k < 3; ++k) {
        Clic(Centro(2, 3));
        vistos << matriz->LeeCelda(2, 3);
    }
    EXPECT_EQ(vistos, (QStringList{"X", "N", "S"}));
    // A value matching no item is shown as text, and Space moves it to the first item, "N".
    matriz->GrabaCelda(2, 3, "?");
    EXPECT_EQ(Muestra(2, 3), QStringLiteral("?"));
    Tecla(Qt::Key_Space, " ");
    EXPECT_EQ(matriz->LeeCelda(2, 3), QStringLiteral("N"));
}

TEST_F(Rejilla, ADoubleClickChangesACheckBoxOrAPictureOnce) {
    g->Columns(2).CasillaVerificacion(true);
    auto estado = g->Columns(3).ValueItems();
    estado.Add("N", Color(Qt::red));
    estado.Add("S", Color(Qt::green));
    const struct {
        int col;
        const char *antes, *despues;
    } casos[] = {{2, "-1", "0"}, {2, "0", "-1"}, {3, "N", "S"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.antes);
        matriz->GrabaCelda(2, c.col, c.antes);
        Pon(2, c.col);
        // The cursor is already on the cell, so no move is logged. The double click changes the
        // value once: "-1" to "0", "0" to "-1", or "N" to "S".
        Clic(Centro(2, c.col), Qt::LeftButton, true);
        EXPECT_EQ(matriz->LeeCelda(2, c.col), QString::fromLatin1(c.despues));
        EXPECT_EQ(ev.join(u'|'), QStringLiteral("MouseDown 1|BeforeColEdit %1 0|BeforeColUpdate %1 %2 %3|"
                                                "AfterColUpdate %1|AfterColEdit %1")
                                     .arg(c.col)
                                     .arg(c.antes, c.despues));
    }
}

TEST_F(Rejilla, ButtonClickComesFromTheCellButtonAndMouseDownComesFirst) {
    g->Columns(3).Boton(true);
    Pon(2, 0);
    // Model row 2 is array row 3; the left edge of the cell is its text and the last few pixels
    // are its button.
    const QRect celda = g->visualRect(g->model()->index(2, 3));  // array row 3
    // A click on the text part only moves the cursor and raises no ButtonClick.
    Clic(QPoint(celda.left() + 4, celda.center().y()));  // the text part
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("MouseDown 1|BeforeRowColChange|RowColChange 2 0"));
    ev.clear();
    Clic(QPoint(celda.right() - 3, celda.center().y()));
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("MouseDown 1|ButtonClick 3"));
    // A pending edit is stored before the button's event.
    Escribe("z");
    ev.clear();
    Clic(QPoint(celda.right() - 3, celda.center().y()));
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("MouseDown 1|BeforeColUpdate 3 3,3 z|AfterColUpdate 3|AfterColEdit 3|"
                                             "ButtonClick 3"));
    // F4 and Alt+Down on the cell are its button's click; elsewhere they are not.
    Escribe("y");
    ev.clear();
    Tecla(Qt::Key_Down, {}, nullptr, Qt::AltModifier);
    Tecla(Qt::Key_F4);
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyDown 40|BeforeColUpdate 3 z y|AfterColUpdate 3|AfterColEdit 3|"
                                             "ButtonClick 3|KeyDown 115|ButtonClick 3"));
    // On a column without a button, F4 logs only its KeyDown.
    Pon(3, 2);
    Tecla(Qt::Key_F4);
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyDown 115"));
    // The right button is reported and moves nothing.
    ev.clear();
    // The right button is logged as 2, and the cursor stays on array row 3.
    Clic(Centro(5, 1), Qt::RightButton);
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("MouseDown 2"));
    EXPECT_EQ(FilaCursor(), 3);
}

TEST_F(Rejilla, FirstRowPlusRowIsTheArrayRowUnderTheCursorAfterScrolling) {
    Llena(200);
    // PrimeraFila is the array row shown at the top, so with 100 there and FilaActual 3 the cursor
    // is on row 103 and reads "103,0".
    g->PrimeraFila(100);
    EXPECT_EQ(g->PrimeraFila(), 100);
    g->FilaActual(3);
    EXPECT_EQ(g->Columns(0).Value(), QStringLiteral("103,0"));
    EXPECT_EQ(FilaCursor(), 103);
    // The scroll bar counts model rows from 0, so 149 puts array row 150 at the top; user
    // scrolling leaves the cursor on 103.
    g->verticalScrollBar()->setValue(149);  // the user scrolls away
    EXPECT_EQ(g->PrimeraFila(), 150);
    EXPECT_EQ(FilaCursor(), 103);
    // Clicking the top row makes FilaActual 0, relative to the new PrimeraFila 150.
    Clic(QPoint(Centro(150, 2).x(), g->visualRect(g->model()->index(149, 2)).center().y()));
    EXPECT_EQ(g->FilaActual(), 0);
    EXPECT_EQ(g->Columns(2).Value(), QStringLiteral("150,2"));
    // Scrolling by code stores a pending edit and leaves the cursor on its row.
    Escribe("q");
    ev.clear();
    // Scrolling from code stores the open "q" edit, and the cursor stays on array row 150.
    g->PrimeraFila(10);
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("BeforeColUpdate 2 150,2 q|AfterColUpdate 2|AfterColEdit 2"));
    EXPECT_EQ(FilaCursor(), 150);

    // Out of bounds: failure 9.
    for (auto f : std::initializer_list<std::function<void()>>{
             [&] { g->PrimeraFila(0); }, [&] { g->PrimeraFila(201); }, [&] { g->FilaActual(-50); },
             [&] { g->FilaActual(300); }, [&] { g->ColumnaActual(4); }, [&] { g->Columns(-1); },
             [&] { g->Columns(4); }}) {
        // Array rows run 1 to 200 and columns 0 to 3, so 0, 201, -50, 300, 4 and -1 each fail with
        // the out-of-range number.
        EXPECT_EQ(FalloDe(f).Numero, errnum::FueraDeIntervalo);
    }
    // A grid wider than its array: the extra column neither reads nor stores.
    matriz->Redimensiona(1, 2, 0, 2);
    g->Reenlaza();
    EXPECT_EQ(FalloDe([&] { g->Columns(3).Value("x"); }).Numero, errnum::FueraDeIntervalo);
    EXPECT_EQ(FalloDe([&] { g->Columns(3).Value(); }).Numero, errnum::FueraDeIntervalo);
}

// Both handlers fail, BeforeColUpdate with number 13 and KeyDown on every key. The failures do not
// stop the edit: "w" is still typed, stored and closed.
TEST_F(Rejilla, AFailureInAHandlerStopsAtTheGrid) {
    g->BeforeColUpdate = [](int, const QString&, int&) { Falla(13, "Type mismatch"); };
    g->KeyDown = [](int&, int) { FallaNumero(errnum::FueraDeIntervalo); };
    Pon(2, 1);
    Escribe("w");
    Tecla(Qt::Key_Return, "\r");
    EXPECT_FALSE(g->EnEdicion());
    EXPECT_EQ(matriz->LeeCelda(2, 1), QStringLiteral("w"));
}

TEST_F(Rejilla, WritingValueDuringAnEditIsWhatTheEditHolds) {
    // A window that corrects the text as it is stored.
    g->BeforeColUpdate = [this](int c, const QString&, int&) { g->Columns(c).Value(g->Columns(c).Value().toUpper()); };
    Pon(2, 1);
    Escribe("abc");
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(matriz->LeeCelda(2, 1), QStringLiteral("ABC"));
    EXPECT_EQ(ev.join(u'|').count("AfterColUpdate 1"), 1);
    // Written while the user types: the edit goes on from the value written.
    Pon(3, 1);
    Escribe("x");
    // A value written during an edit goes into the array at once and into the editor's text. Enter
    // afterwards finds nothing new to store and raises only AfterColEdit.
    g->Columns(1).Value(QStringLiteral("dado"));
    EXPECT_EQ(matriz->LeeCelda(3, 1), QStringLiteral("dado"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), QStringLiteral("dado"));
    ev.clear();
    Tecla(Qt::Key_Return, "\r");  // nothing typed since: nothing to store
    EXPECT_EQ(ev.join(u'|'), QStringLiteral("KeyDown 13|KeyPress 13|AfterColEdit 1"));
    // Typing again opens a new edit on (3,1), which is still open when TearDown deletes the
    // window.
    Escribe("y");
    EXPECT_TRUE(g->EnEdicion());  // the window goes away with the edit open
}
