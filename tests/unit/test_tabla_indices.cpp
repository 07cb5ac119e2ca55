// The designer's index editor and relation editor: naming, kinds and flags,
// fill factor and filegroups, the drop-downs of the key columns and of the
// column pairs (with the one catalog query), the checks on leaving their
// grids, deleting, the 100 entries a design holds, and what the load and the
// close do with them.

#include "app/mdiprincipal.h"
#include "common/funciones.h"
#include "explorer/consolasql.h"
#include "platform/controlpestanas.h"
#include "platform/rejilladatos.h"
#include "support/explorador_prueba.h"
#include "tabledesigner/bd_sql.h"
#include "tabledesigner/frmtabla.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace {

// Exact text of the question the designer shows when an index's key grid is left with no key
// column. It is compared against the box's text, so any change in the designer's wording must be
// mirrored here.
const QString kPreguntaIndice =
    QStringLiteral("No puede existir un indice con columnas en blanco. ¿Desea eliminar el indice?");
// Exact text of the question shown when a relation's pair grid is left with a pair that has only
// one of its two columns filled.
const QString kPreguntaRelacion =
    QStringLiteral("No puede existir una relación con columnas en blanco. ¿Desea eliminar la relación?");
// Message text shown when a design already holds 100 entries and another is named, or when
// re-packing is asked to take out an entry that is not in use. The leading space is part of the
// expected text.
const QString kFueraDeIntervalo = QStringLiteral(" Error Nº:9 (Subscript out of range).");
// Yes/No, the question icon, No the default.
constexpr int kEstiloPregunta = vb::vbYesNo + vb::vbQuestion + 256;

// Collects each item's Value in list order, so that a grid column's drop-down list can be compared
// with a QStringList in one assertion.
QStringList Elementos(const ElementosValor& lista) {
    QStringList r;
    for (int i = 0; i < lista.Count(); ++i) r.append(lista.Item(i).Value);
    return r;
}

// Item texts of a combo box in display order, used to check cboIndices and cboRelaciones.
QStringList Elementos(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r.append(c->itemText(i));
    return r;
}

// Column c of rows 0..n-1 of an array.
QStringList Columna(const ArrayDatos& a, int c, int n) {
    QStringList r;
    for (int f = 0; f < n; ++f) r.append(a ? a->LeeCelda(f, c) : QStringLiteral("<none>"));
    return r;
}

}  // namespace

// Fixture for the index and relation editors. Its helpers make entries through the same buttons,
// name boxes and key events a user would use, so the designer's own handlers run.
class EditorIndices : public PruebaDiseñador {
protected:
    // The base fixture runs first; then the two filegroups are set and the collation query is
    // answered for each database a test opens.
    void SetUp() override {
        PruebaDiseñador::SetUp();
        // The order matters: the filegroup tests pick "INDICES" as list position 1.
        PonGrupos({"PRIMARY", "INDICES"});
        // The name with a space needs its own reply, because the query embeds the database name
        // exactly as given.
        for (const char* base : {"Tienda", "Mi Base"})
            conexion->Responde(" select convert(sysname,DatabasePropertyEx('" + QString::fromUtf8(base) +
                                   "','Collation'))",
                               QStringList{"c"}, {{"Modern_Spanish_CI_AS"}});
    }

    // A designer of a new table of the database, with these columns in its
    // grid (a blank name is an empty row), shown and active on a page.
    frmTabla* Nueva(const QStringList& campos = {"id", "nombre", "importe", "  ", "alta"},
                    const QString& base = QStringLiteral("Tienda"), int pagina = 1) {
        // Rows whose name is blank or only spaces stand for empty grid rows. The list tests rely
        // on them being skipped.
        auto* d = NuevoDiseñador(base);
        // Page 1 is the one the index tests work on and page 2 the one the relation tests work on.
        d->SSTabIndicesRelaciones->PestañaActual(pagina);
        for (int f = 0; f < campos.size(); ++f) d->ArrayCampos->GrabaCelda(f, NombreCampo, campos[f]);
        // The main window must be the active window, or focus changes, and so the designer's leave
        // checks, would not fire.
        QApplication::setActiveWindow(m());
        d->Activa();
        // Statements sent while the designer was built are dropped, so a test sees only the
        // queries its own actions cause.
        conexion->Enviadas.clear();
        return d;
    }
    // A name typed into a name box and confirmed with Enter.
    static void Nombra(QLineEdit* caja, const QString& nombre) {
        // Return is sent straight to the box, so the name is confirmed without the box losing
        // focus. The focus-based path is tested separately.
        caja->setText(nombre);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(caja, &enter);
    }
    static void NuevoIndice(frmTabla* d, const QString& nombre, const QStringList& claves = {}) {
        // After New and the name, the combo's current index is the new entry. The keys are then
        // written into column 1 of that entry's array, row by row.
        d->cmdNuevoIndice->click();
        Nombra(d->txtNombreIndice, nombre);
        const ArrayDatos a = d->ArrayIndices(0, d->cboIndices->currentIndex());
        for (int f = 0; f < claves.size(); ++f) a->GrabaCelda(f, 1, claves[f]);
    }
    static void NuevaRelacion(frmTabla* d, const QString& nombre, const QList<QStringList>& pares = {}) {
        // Each pair row is written from column 1 on: own column, referenced column and referenced
        // table, in that order. Shorter rows leave the rest blank.
        d->cmdNuevaRelacion->click();
        Nombra(d->txtNombreRelacion, nombre);
        const ArrayDatos a = d->ArrayRelaciones(0, d->cboRelaciones->currentIndex());
        for (int f = 0; f < pares.size(); ++f)
            for (int c = 0; c < pares[f].size(); ++c) a->GrabaCelda(f, c + 1, pares[f][c]);
    }
    // The six fields read here are, in order: name, kind ("I" or "P"), clustered flag, unique
    // flag, filegroup and fill factor. IgnoraDuplicados lies past FactorRelleno and is read on its
    // own where needed.
    static QStringList Entrada(frmTabla* d, int i) {
        QStringList r;
        for (int k = 0; k <= FactorRelleno; ++k) r.append(d->TablaIndices.Lee(0, i, k));
        return r;
    }
    // Each control's name gets "+" when enabled and "-" when not, so a single comparison reports
    // exactly which control is in the wrong state.
    static QStringList Estado(std::initializer_list<QWidget*> controles) {
        QStringList r;
        for (QWidget* w : controles) r.append(w->objectName() + (w->isEnabled() ? "+" : "-"));
        return r;
    }
};

// ---- Indexes ----

TEST_F(EditorIndices, NamingAnIndexMakesOneOrSelectsIt) {
    // Before any index exists, the list label, the frame and Delete are all switched off.
    frmTabla* d = Nueva();
    for (QWidget* w : std::initializer_list<QWidget*>{d->lblIndices, d->fraIndices, d->cmdEliminarIndice}) EXPECT_FALSE(w->isEnabled());
    // A first name makes a plain index ("I") with both flags "0", no filegroup and no fill factor.
    // It binds the key grid to that index's array and moves the focus into the grid.
    NuevoIndice(d, QStringLiteral("PK_Pedidos"));
    EXPECT_EQ(d->NumeroIndices, 1);
    EXPECT_EQ(Entrada(d, 0), (QStringList{"PK_Pedidos", "I", "0", "0", "", ""}));
    EXPECT_TRUE(d->optIndice->isChecked());
    EXPECT_EQ(d->TDBGridIndices->MatrizEnlazada(), d->ArrayIndices(0, 0));
    for (QWidget* w : std::initializer_list<QWidget*>{d->lblIndices, d->fraIndices, d->cmdEliminarIndice}) EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d->TDBGridIndices);

    // A second name while the first is selected: a second index.
    d->Modificado = false;
    NuevoIndice(d, QStringLiteral("IX_nombre"));
    EXPECT_TRUE(d->Modificado);
    EXPECT_EQ(Elementos(d->cboIndices), (QStringList{"PK_Pedidos", "IX_nombre"}));
    EXPECT_EQ(Entrada(d, 0)[0], QStringLiteral("PK_Pedidos"));
    EXPECT_EQ(Entrada(d, 1), (QStringList{"IX_nombre", "I", "0", "0", "", ""}));
    EXPECT_EQ(d->TDBGridIndices->MatrizEnlazada(), d->ArrayIndices(0, 1));

    // A blank name does nothing; an existing one selects its index, and a
    // name that differs only in case is another index.
    d->Modificado = false;
    // New clears the selection, and a name of blanks is trimmed to nothing and refused without
    // marking the design.
    d->cmdNuevoIndice->click();
    Nombra(d->txtNombreIndice, QStringLiteral("   "));
    EXPECT_EQ(d->NumeroIndices, 2);
    EXPECT_EQ(d->cboIndices->currentIndex(), -1);
    EXPECT_FALSE(d->Modificado);
    // Naming an index that already exists selects it and rebinds the grid, and this still marks
    // the design.
    Nombra(d->txtNombreIndice, QStringLiteral("PK_Pedidos"));
    EXPECT_EQ(d->NumeroIndices, 2);
    EXPECT_EQ(d->cboIndices->currentIndex(), 0);
    EXPECT_EQ(d->TDBGridIndices->MatrizEnlazada(), d->ArrayIndices(0, 0));
    EXPECT_TRUE(d->Modificado);
    // The name comparison is case-sensitive, so "pk_pedidos" makes a third entry.
    Nombra(d->txtNombreIndice, QStringLiteral("pk_pedidos"));
    EXPECT_EQ(d->NumeroIndices, 3);
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(EditorIndices, NamesLeavingTheBoxAreCheckedAndARefusedOneKeepsTheFocus) {
    frmTabla* d = Nueva();
    d->cmdNuevoIndice->click();
    ASSERT_EQ(QApplication::focusWidget(), d->txtNombreIndice);
    d->txtNombreIndice->setText(QStringLiteral("IX_alta"));
    // Tab takes the leave path instead of Return, and that too makes the index.
    QTest::keyClick(d->txtNombreIndice, Qt::Key_Tab);  // leaving the box makes the index
    EXPECT_EQ(Elementos(d->cboIndices), QStringList{"IX_alta"});
    // The focus then moves to the first of the index's options.
    EXPECT_EQ(QApplication::focusWidget(), d->optClavePrimaria);  // its options, in their order
    // Back to the index without leaving its key grid with a name in the box.
    d->cmdNuevoIndice->click();
    d->cboIndices->setCurrentIndex(0);
    // Moving to the fill factor with the existing index reselected makes no second entry.
    d->txtFillFactor->setFocus();
    EXPECT_EQ(d->NumeroIndices, 1);

    // A fill factor that is not a number: the message, and the focus goes
    // back to the box without the grid it reached counting as left (which
    // would ask about the index's missing key columns).
    d->txtFillFactor->setText(QStringLiteral("abc"));
    // The grid's focus triggers the fill factor's check first. The refusal must stop the grid's
    // own leave check from running.
    d->TDBGridIndices->setFocus();
    EXPECT_EQ(TextosCajas(), QStringList{"Valor no numérico."});
    EXPECT_EQ(QApplication::focusWidget(), d->txtFillFactor);
    d->txtFillFactor->setText(QStringLiteral("90"));
    // A valid value is stored when the box is left for the index list, and no further message is
    // shown.
    d->cboIndices->setFocus();
    EXPECT_EQ(d->TablaIndices.Lee(0, 0, FactorRelleno), QStringLiteral("90"));
    EXPECT_EQ(QApplication::focusWidget(), d->cboIndices);
    EXPECT_EQ(TextosCajas().size(), 1);
    // A new relation's name left by a click: made, and the keyboard stays where it was put.
    d->SSTabIndicesRelaciones->PestañaActual(2);
    d->cmdNuevaRelacion->click();
    d->txtNombreRelacion->setText(QStringLiteral("FK_alta"));
    d->txtNombreTabla->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Elementos(d->cboRelaciones), QStringList{"FK_alta"});
    EXPECT_EQ(QApplication::focusWidget(), d->txtNombreTabla);
}

// The fill factor saved is the one the box shows, however the box was left
// after 60 was typed over 75: by the page keys, a click on a tab or on a
// button, a button's Alt key, or not at all before Ctrl+W closes the window.
TEST_F(EditorIndices, TheFillFactorSavedIsTheOneShown) {
    // Each pair is a language and a sequence of actions: '>' and '<' are Ctrl+PageDown and
    // Ctrl+PageUp, 't' is a click on the first tab, 'c' a click on New, 'n' New's Alt key, and an
    // empty sequence means nothing happens before the close.
    for (const auto& [idioma, teclas] : {std::pair{1, "><"}, {0, "><"}, {1, ""}, {0, ""}, {1, "t"}, {1, "c"}, {1, "n"}, {0, "n"}}) {
        SCOPED_TRACE(std::to_string(idioma) + teclas);
        Idioma = qint16(idioma);
        // A single key column keeps the expected CREATE INDEX statement to one column.
        frmTabla* d = Nueva({"c1"});
        d->txtNombreTabla->setText(QStringLiteral("T9"));
        for (const auto& [columna, valor] : {std::pair{TipoDato, "8"}, {Longitud, "4"}, {ValorNulo, "0"}})
            d->ArrayCampos->GrabaCelda(0, columna, QString::fromLatin1(valor));
        NuevoIndice(d, QStringLiteral("PK9"), {"c1"});
        d->txtFillFactor->setFocus(Qt::MouseFocusReason);
        // 75 is typed and committed with Tab first, so the 60 typed next has to replace an already
        // stored value.
        QTest::keyClicks(d->txtFillFactor, QStringLiteral("75"));
        QTest::keyClick(d->txtFillFactor, Qt::Key_Tab);
        d->txtFillFactor->setFocus(Qt::MouseFocusReason);
        // 60 is typed over a full selection and the box is not left, so only the later action or
        // the close can store it.
        d->txtFillFactor->selectAll();
        QTest::keyClicks(d->txtFillFactor, QStringLiteral("60"));
        QTabBar* pestañas = d->SSTabIndicesRelaciones->tabBar();
        for (const char* t = teclas; *t; ++t) {
            // The Alt key's click arrives later, hence the wait. After it, New has cleared the
            // index selection.
            if (*t == 'n') {  // New's Alt key, which clicks it a moment later
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
                QTest::qWait(150);
                EXPECT_EQ(d->cboIndices->currentIndex(), -1);
            }
            else if (*t == 't' || *t == 'c') Clic(*t == 't' ? static_cast<QWidget*>(pestañas) : d->cmdNuevoIndice, *t == 't' ? pestañas->tabRect(0).center() : QPoint(5, 5));
            else QTest::keyClick(QApplication::focusWidget(), *t == '>' ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::ControlModifier);
        }
        // Yes answers the save question asked by Ctrl+W. The statements sent during the save are
        // then searched for the index.
        mensajes.Respuestas = {vb::vbYes};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        // Whatever path left the box, the saved statement must carry 60 and not the 75 committed
        // earlier.
        EXPECT_EQ(conexion->Enviadas.filter(QStringLiteral("INDEX PK9")),
                  QStringList{"CREATE  INDEX PK9  ON Tienda..T9  (c1)\r WITH FILLFACTOR = 60"});
        EXPECT_FALSE(d->Cargado());
        // Message boxes are cleared between rounds, so each round starts with none.
        mensajes.Cajas().clear();
    }
}

// Choosing primary key sets the unique flag. Going back to a plain index keeps it set, and no flag
// change marks the design.
TEST_F(EditorIndices, APrimaryKeyIsUniqueAndFlagsDoNotMarkTheDesign) {
    frmTabla* d = Nueva();
    NuevoIndice(d, QStringLiteral("PK_Pedidos"));
    d->Modificado = false;
    d->optClavePrimaria->click();
    EXPECT_EQ(Entrada(d, 0), (QStringList{"PK_Pedidos", "P", "0", "1", "", ""}));
    EXPECT_TRUE(d->chkIndiceUnico->isChecked());
    d->optIndice->click();
    EXPECT_EQ(Entrada(d, 0), (QStringList{"PK_Pedidos", "I", "0", "1", "", ""}));
    d->chkAgrupado->click();
    EXPECT_EQ(Entrada(d, 0)[Agrupado], QStringLiteral("1"));
    d->chkIndiceUnico->click();
    EXPECT_EQ(Entrada(d, 0)[Unico], QStringLiteral("0"));
    EXPECT_FALSE(d->Modificado);

    // Selecting an entry shows it and changes none: a primary key whose
    // unique flag was cleared keeps it cleared.
    d->optClavePrimaria->click();
    d->chkIndiceUnico->click();
    NuevoIndice(d, QStringLiteral("IX_nombre"));
    d->chkAgrupado->click();
    d->cboIndices->setCurrentIndex(0);
    EXPECT_TRUE(d->optClavePrimaria->isChecked());
    EXPECT_FALSE(d->chkIndiceUnico->isChecked());
    EXPECT_TRUE(d->chkAgrupado->isChecked());
    // The clustered click went to IX_nombre, yet entry 0 also shows "1". The check proves that
    // reselecting entries leaves the stored flags as they are.
    EXPECT_EQ(Entrada(d, 0), (QStringList{"PK_Pedidos", "P", "1", "0", "", ""}));
    d->cboIndices->setCurrentIndex(1);
    EXPECT_TRUE(d->optIndice->isChecked());
    EXPECT_EQ(Entrada(d, 1), (QStringList{"IX_nombre", "I", "1", "0", "", ""}));
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(EditorIndices, TheFillFactorTakesDigitsOnly) {
    // Each case holds the typed text, the value expected in the entry, the expected message (empty
    // for none), whether the design gets marked, and the language.
    struct Caso {
        QString texto, guardado, mensaje;
        bool modificado;
        int idioma = 0;
    };
    // Empty text or blanks store "0" without marking the design. Digits, trimmed of blanks, are
    // stored. Anything else, including an exponent, a sign or an inner blank, keeps the previous
    // 70 and cancels.
    const Caso casos[] = {
        {"", "0", "", false},
        {"   ", "0", "", false},
        {"250", "250", "", true},
        {" 80 ", "80", "", true},
        {"abc", "70", "Valor no numérico.", false},
        {"abc", "70", "Not numeric value.", false, 1},
        {"1e3", "70", "Valor no numérico.", false},
        {"-5", "70", "Valor no numérico.", false},
        {"8 0", "70", "Valor no numérico.", false},
    };
    for (const Caso& c : casos) {
        Idioma = qint16(c.idioma);
        frmTabla* d = Nueva();
        NuevoIndice(d, QStringLiteral("IX"));
        // The entry is preset to 70 so that a refused input can be seen to leave it unchanged.
        d->TablaIndices(0, 0, FactorRelleno) = QStringLiteral("70");
        d->Modificado = false;
        d->txtFillFactor->setText(c.texto);
        bool cancel = false;
        // The validation handler is called directly with a cancel flag, which it sets exactly when
        // it refuses the input.
        d->txtFillFactor_Validate(cancel);
        EXPECT_EQ(d->TablaIndices.Lee(0, 0, FactorRelleno), c.guardado) << c.texto.toStdString();
        EXPECT_EQ(d->Modificado, c.modificado) << c.texto.toStdString();
        EXPECT_EQ(cancel, !c.mensaje.isEmpty()) << c.texto.toStdString();
        EXPECT_EQ(TextosCajas(), c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje}) << c.texto.toStdString();
        if (!c.mensaje.isEmpty()) {
            // A refusal shows an exclamation box with the application's title.
            EXPECT_EQ(mensajes.Cajas()[0].estilo, vb::vbExclamation);
            EXPECT_EQ(mensajes.Cajas()[0].titulo, QStringLiteral("Tolvek"));
        }
        mensajes.Cajas().clear();
        // With no index selected nothing is stored.
        d->cmdNuevoIndice->click();
        d->txtFillFactor->setText(QStringLiteral("60"));
        d->txtFillFactor_Validate(cancel);
        EXPECT_EQ(d->TablaIndices.Lee(0, 0, FactorRelleno), c.guardado);
        // The designer is unloaded without questions so the next case starts from a fresh one.
        d->DescargaSinPreguntar();
    }
}

TEST_F(EditorIndices, TheFilegroupListStoresItsChoiceInTheSelectedIndex) {
    // The third filegroup has blanks around its name, to show how the list displays it and how it
    // is stored.
    PonGrupos({"PRIMARY", "INDICES", " Ventas "});
    frmTabla* d = Nueva();
    NuevoIndice(d, QStringLiteral("IX_a"));
    // A new index starts with no filegroup chosen.
    EXPECT_EQ(d->cboGrupoArchivoIndices->currentIndex(), -1);
    // A name shown trimmed is stored as the catalog holds it.
    d->cboGrupoArchivoIndices->setCurrentIndex(2);
    EXPECT_EQ(d->cboGrupoArchivoIndices->currentText(), QStringLiteral("Ventas"));
    EXPECT_EQ(d->TablaIndices.Lee(0, 0, GrupoIndice), QStringLiteral(" Ventas "));
    d->Modificado = false;
    d->cboGrupoArchivoIndices->setCurrentIndex(1);
    EXPECT_EQ(d->TablaIndices.Lee(0, 0, GrupoIndice), QStringLiteral("INDICES"));
    EXPECT_TRUE(d->Modificado);
    d->Modificado = false;
    // Clearing the choice stores an empty filegroup and still marks the design.
    d->cboGrupoArchivoIndices->setCurrentIndex(-1);
    EXPECT_EQ(d->TablaIndices.Lee(0, 0, GrupoIndice), QString());
    EXPECT_TRUE(d->Modificado);

    // Selecting an index shows its filegroup; one that the list does not
    // hold selects none and stays in the index.
    d->cboGrupoArchivoIndices->setCurrentIndex(1);
    NuevoIndice(d, QStringLiteral("IX_b"));
    EXPECT_EQ(d->cboGrupoArchivoIndices->currentIndex(), -1);
    // A filegroup the list does not hold is written directly, to see how selecting that index
    // treats it.
    d->TablaIndices(0, 1, GrupoIndice) = QStringLiteral("OTRO");
    d->cboIndices->setCurrentIndex(0);
    EXPECT_EQ(d->cboGrupoArchivoIndices->currentText(), QStringLiteral("INDICES"));
    d->cboIndices->setCurrentIndex(1);
    // With no matching item the list selects nothing, and the stored name is not overwritten.
    EXPECT_EQ(d->cboGrupoArchivoIndices->currentIndex(), -1);
    EXPECT_EQ(d->TablaIndices.Lee(0, 1, GrupoIndice), QStringLiteral("OTRO"));

    // With no index selected nothing is stored; the data filegroup only
    // marks the design.
    d->cmdNuevoIndice->click();
    // With no index selected, choosing a filegroup changes neither entry.
    d->cboGrupoArchivoIndices->setCurrentIndex(0);
    EXPECT_EQ(d->TablaIndices.Lee(0, 0, GrupoIndice), QStringLiteral("INDICES"));
    EXPECT_EQ(d->TablaIndices.Lee(0, 1, GrupoIndice), QStringLiteral("OTRO"));
    d->Modificado = false;
    // The data filegroup list is not tied to any index; choosing in it only marks the design.
    d->cboGrupoArchivoDatos->setCurrentIndex(1);
    EXPECT_TRUE(d->Modificado);
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(EditorIndices, TheKeyColumnListOffersTheColumnsNotUsedYetInGridOrder) {
    // The blank rows, one of spaces and one empty, are left out of every list. "fecha" after the
    // empty row is still offered.
    frmTabla* d = Nueva({"id", "nombre", "importe", "  ", "alta", "", "fecha"});
    NuevoIndice(d, QStringLiteral("IX_a"), {"importe", "id"});
    struct Caso {
        int indice;
        QStringList lista;
    };
    NuevoIndice(d, QStringLiteral("IX_b"), {"alta"});
    // For each selection the list holds the named columns in grid order, minus the keys of that
    // index. With no index selected, every named column is offered.
    const Caso casos[] = {
        {0, {"nombre", "alta", "fecha"}},
        {1, {"id", "nombre", "importe", "fecha"}},
        {-1, {"id", "nombre", "importe", "alta", "fecha"}},  // none selected
    };
    for (const Caso& c : casos) {
        d->cboIndices->setCurrentIndex(c.indice);
        // The button handler of column 1 rebuilds the column's value list from the current
        // selection.
        d->TDBGridIndices_ButtonClick(1);
        EXPECT_EQ(Elementos(d->TDBGridIndices->Columns(1).ValueItems()), c.lista) << c.indice;
    }
    // A typed column that is not listed is refused with the message; an
    // emptied cell takes the key column out.
    d->cboIndices->setCurrentIndex(0);
    d->TDBGridIndices_ButtonClick(1);
    // The cursor is put on row 1, which holds "id", the second key of IX_a.
    d->TDBGridIndices->FilaActual(1);
    d->TDBGridIndices->ColumnaActual(1);
    d->TDBGridIndices->Columns(1).Value(QStringLiteral("nada"));
    // A value that is not in the list is refused with a message in the current language.
    d->TDBGridIndices_ValueItemError(1);
    EXPECT_EQ(TextosCajas(), QStringList{"Su entrada debe coincidir con un elemento de la lista."});
    Idioma = 1;
    d->TDBGridIndices_ValueItemError(1);
    EXPECT_EQ(TextosCajas().last(), QStringLiteral("His entry must coincide with an element of the list."));
    // An empty value is accepted without a message and clears the key. Row 1 becomes empty while
    // row 0 keeps "importe".
    d->TDBGridIndices->Columns(1).Value(QString());
    d->TDBGridIndices_ValueItemError(1);
    EXPECT_EQ(TextosCajas().size(), 2);
    EXPECT_EQ(Columna(d->ArrayIndices(0, 0), 1, 2), (QStringList{"importe", ""}));
    // Building the key lists sends nothing to the server.
    EXPECT_TRUE(conexion->Enviadas.isEmpty());
}

TEST_F(EditorIndices, DeletingAnIndexClosesTheGap) {
    frmTabla* d = Nueva();
    NuevoIndice(d, QStringLiteral("PK_Pedidos"), {"id"});
    d->optClavePrimaria->click();
    NuevoIndice(d, QStringLiteral("IX_nombre"), {"nombre", "alta"});
    d->cboGrupoArchivoIndices->setCurrentIndex(1);
    NuevoIndice(d, QStringLiteral("IX_alta"), {"alta"});
    d->TablaIndices(0, 2, FactorRelleno) = QStringLiteral("80");
    d->TablaIndices(0, 2, IgnoraDuplicados) = QStringLiteral("1");
    // A far row of the second array is filled, to check that deleting replaces the whole array
    // content and not just the rows in use.
    d->ArrayIndices(0, 1)->GrabaCelda(200, 2, QStringLiteral("resto"));
    const ArrayDatos segunda = d->ArrayIndices(0, 1);

    // The middle entry is selected and deleted, so the third must move down into its slot.
    d->cboIndices->setCurrentIndex(1);
    d->Modificado = false;
    d->cmdEliminarIndice->click();
    EXPECT_EQ(d->NumeroIndices, 2);
    EXPECT_EQ(Elementos(d->cboIndices), (QStringList{"PK_Pedidos", "IX_alta"}));
    EXPECT_EQ(d->cboIndices->currentIndex(), 0);
    EXPECT_EQ(Entrada(d, 0), (QStringList{"PK_Pedidos", "P", "0", "1", "", ""}));
    // IX_alta takes slot 1 with its fill factor of 80, and slot 2 is emptied field by field.
    EXPECT_EQ(Entrada(d, 1), (QStringList{"IX_alta", "I", "0", "0", "", "80"}));
    EXPECT_EQ(Entrada(d, 2), (QStringList{"", "", "", "", "", ""}));
    EXPECT_EQ(d->TablaIndices.Lee(0, 1, IgnoraDuplicados), QStringLiteral("1"));
    EXPECT_EQ(d->TablaIndices.Lee(0, 2, IgnoraDuplicados), QString());
    EXPECT_EQ(Columna(d->ArrayIndices(0, 0), 1, 2), (QStringList{"id", ""}));
    EXPECT_EQ(Columna(d->ArrayIndices(0, 1), 1, 2), (QStringList{"alta", ""}));
    // The third's keys moved into the second's array, every cell of it.
    EXPECT_EQ(d->ArrayIndices(0, 1), segunda);
    EXPECT_EQ(segunda->LeeCelda(200, 2), QString());
    EXPECT_EQ(d->ArrayIndices.Lee(0, 2), nullptr);
    // After deleting, the first entry is selected and the grid is bound to it.
    EXPECT_EQ(d->TDBGridIndices->MatrizEnlazada(), d->ArrayIndices(0, 0));
    EXPECT_TRUE(d->Modificado);

    // Deleting the other two leaves an empty list and the controls off.
    d->cmdEliminarIndice->click();
    d->cmdEliminarIndice_Click();
    EXPECT_EQ(d->NumeroIndices, 0);
    EXPECT_EQ(d->cboIndices->count(), 0);
    EXPECT_EQ(Entrada(d, 0), (QStringList{"", "", "", "", "", ""}));
    // Slot 0 keeps an empty array, so the grid still has something to bind to.
    ASSERT_NE(d->ArrayIndices.Lee(0, 0), nullptr);
    // With no entries left, the grid has no current row.
    EXPECT_EQ(d->TDBGridIndices->FilaActual(), -1);  // nothing to edit
    EXPECT_EQ(Columna(d->ArrayIndices(0, 0), 1, 1), QStringList{""});
    EXPECT_EQ(Estado({d->lblNombreIndice, d->fraNombreIndice, d->lblIndices, d->fraIndices, d->cmdEliminarIndice}),
              (QStringList{"lblNombreIndice-", "fraNombreIndice-", "lblIndices-", "fraIndices-", "cmdEliminarIndice-"}));
    // Re-packing only takes out an entry in use.
    d->PosicionEliminada = 0;
    d->RecalculaGridIndices();
    EXPECT_EQ(TextosCajas(), QStringList{kFueraDeIntervalo});
}

TEST_F(EditorIndices, LeavingTheKeyGridOfAnIndexWithoutKeysAsks) {
    struct Caso {
        // Each case holds the keys written, the name box text when the grid is left, the answer
        // given (0 when no question is expected), the number of indexes left afterwards, and the
        // tab clicked (-1 to leave by focusing the fill factor).
        QStringList claves;
        QString nombreCaja;  // what the name box holds when the grid is left
        int respuesta;       // 0: no question
        int indicesDespues;
        int pagina = -1;     // left by a click on this tab, else for the fill factor
    };
    // Any key row suffices, even after a blank first row, and an emptied name box asks nothing.
    // The last case leaves by clicking the relation tab.
    const Caso casos[] = {
        {{}, "IX", vb::vbNo, 1},
        {{}, "IX", vb::vbYes, 0},
        {{"", "id"}, "IX", 0, 1},
        {{}, "", 0, 1},
        {{}, "IX", vb::vbNo, 1, 2},
    };
    // The desktop's box: what was posted runs before the desktop activates it.
    mensajes.AlMostrar = [] {
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(nullptr);
    };
    for (const Caso& c : casos) {
        frmTabla* d = Nueva();
        NuevoIndice(d, QStringLiteral("IX"), c.claves);
        ASSERT_EQ(QApplication::focusWidget(), d->TDBGridIndices);
        d->txtNombreIndice->setText(c.nombreCaja);
        // The cursor is moved to row 3 so that No can be seen to return the focus to the grid.
        d->TDBGridIndices->FilaActual(3);
        if (c.respuesta) mensajes.Respuestas = {c.respuesta};
        QTabBar* pestañas = d->SSTabIndicesRelaciones->tabBar();
        if (c.pagina < 0) d->txtFillFactor->setFocus();
        else Clic(pestañas, pestañas->tabRect(c.pagina).center());
        // The desktop activates the window again once the box has gone.
        QApplication::setActiveWindow(m());
        QCoreApplication::processEvents();
        EXPECT_EQ(d->NumeroIndices, c.indicesDespues);
        if (!c.respuesta) {
            EXPECT_TRUE(mensajes.Cajas().isEmpty());
        } else {
            ASSERT_EQ(mensajes.Cajas().size(), 1);
            EXPECT_EQ(mensajes.Cajas()[0].texto, kPreguntaIndice);
            EXPECT_EQ(mensajes.Cajas()[0].estilo, kEstiloPregunta);
            EXPECT_EQ(mensajes.Cajas()[0].titulo, QStringLiteral("Tolvek"));
            // After the box the keyboard is where the user now looks.
            if (c.respuesta == vb::vbNo)
                EXPECT_EQ(QApplication::focusWidget(), c.pagina < 0 ? static_cast<QWidget*>(d->TDBGridIndices) : d->cmdNuevaRelacion);
            mensajes.Cajas().clear();
        }
        // Back on the keys page the grid was not entered: nothing asks.
        if (c.pagina >= 0) {
            // Back on the keys page, the focus lands on the name box, so the key grid is not
            // re-entered and no second question comes.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
            EXPECT_EQ(QApplication::focusWidget(), d->txtNombreIndice);
            EXPECT_TRUE(mensajes.Cajas().isEmpty()) << TextosCajas().join('|').toStdString();
        }
        d->DescargaSinPreguntar();
    }
    // The hook is removed so the English check below runs without it.
    mensajes.AlMostrar = nullptr;
    // Through the focus, in English.
    Idioma = 1;
    frmTabla* d = Nueva();
    NuevoIndice(d, QStringLiteral("IX"));
    ASSERT_EQ(QApplication::focusWidget(), d->TDBGridIndices);
    mensajes.Respuestas = {vb::vbNo};
    // Leaving by a plain focus change asks the English question, and No returns the focus to the
    // grid.
    d->cboIndices->setFocus();
    EXPECT_EQ(TextosCajas(), QStringList{"Index can't exist with space column. Do you want to delete index?"});
    EXPECT_EQ(QApplication::focusWidget(), d->TDBGridIndices);
}

TEST_F(EditorIndices, ADesignHoldsAHundredIndexes) {
    frmTabla* d = Nueva();
    // Names are written straight into all 100 slots, and CargaIndices fills the list from them
    // without selecting any.
    for (int i = 0; i < 100; ++i) d->TablaIndices(0, i, NombreIndice) = "IX" + QString::number(i);
    d->CargaIndices();
    EXPECT_EQ(d->NumeroIndices, 100);
    EXPECT_EQ(d->cboIndices->currentIndex(), -1);
    d->cmdNuevoIndice->click();
    // The 101st name shows the out-of-range message and stores nothing in slot 100, neither a name
    // nor an array.
    Nombra(d->txtNombreIndice, QStringLiteral("IX100"));
    EXPECT_EQ(TextosCajas(), QStringList{kFueraDeIntervalo});
    EXPECT_EQ(d->NumeroIndices, 100);
    EXPECT_EQ(d->cboIndices->count(), 100);
    EXPECT_EQ(d->TablaIndices.Lee(0, 100, NombreIndice), QString());
    EXPECT_EQ(d->ArrayIndices.Lee(0, 100), nullptr);
    // An existing name still selects its index.
    Nombra(d->txtNombreIndice, QStringLiteral("IX99"));
    EXPECT_EQ(d->cboIndices->currentIndex(), 99);
    EXPECT_EQ(TextosCajas().size(), 1);
}

// ---- Relations ----

TEST_F(EditorIndices, TheColumnListsNeedAReferencedTable) {
    for (int idioma : {0, 1}) {
        Idioma = qint16(idioma);
        frmTabla* d = Nueva();
        // The referenced table list has an item but none is selected, which is the state every
        // column's button refuses.
        d->cboExterna->addItem(QStringLiteral("Clientes"));
        d->cboExterna->setCurrentIndex(-1);
        NuevaRelacion(d, QStringLiteral("FK_a"));
        // All three grid buttons show the same message, and none of them builds a list, fills the
        // table column or queries the server.
        for (int c : {1, 2, 0}) d->TDBGridRelaciones_ButtonClick(c);
        const QString texto = idioma ? "Insert foreing table." : "Introduzca tabla externa.";
        EXPECT_EQ(TextosCajas(), (QStringList{texto, texto, texto}));
        EXPECT_EQ(mensajes.Cajas()[0].estilo, vb::vbExclamation);
        EXPECT_EQ(d->TDBGridRelaciones->Columns(1).ValueItems().Count(), 0);
        EXPECT_EQ(d->TDBGridRelaciones->Columns(2).ValueItems().Count(), 0);
        EXPECT_EQ(Columna(d->ArrayRelaciones(0, 0), 3, 1), QStringList{""});
        EXPECT_TRUE(conexion->Enviadas.isEmpty());
        mensajes.Cajas().clear();
        d->DescargaSinPreguntar();
    }
}

TEST_F(EditorIndices, TheReferencedColumnListReadsTheCatalogAndCarriesTheTable) {
    struct Caso {
        // Each case holds the database, the referenced table, the two catalog queries expected,
        // and the owner (empty for none).
        QString base, tabla, consultaTabla, consultaColumnas, propietario;
    };
    // The expected queries show the quoting rules: a database name with a space is bracketed, an
    // apostrophe is doubled, a non-ASCII name gets the N prefix, and an owner adds a uid subquery
    // on sysusers.
    const Caso casos[] = {
        {"Tienda", "Clientes", "Select * from Tienda..sysobjects  where type = 'U' and name = 'Clientes' order by name",
         "Select * from Tienda..syscolumns  where id = 77 order by colid"},
        {"Mi Base", "O'Brien", "Select * from [Mi Base]..sysobjects  where type = 'U' and name = 'O''Brien' order by name",
         "Select * from [Mi Base]..syscolumns  where id = 77 order by colid"},
        {"Tienda", "Año", "Select * from Tienda..sysobjects  where type = 'U' and name = N'Año' order by name",
         "Select * from Tienda..syscolumns  where id = 77 order by colid"},
        // juan's table, not dbo's of that name, listed first.
        {"Tienda", "Pedidos",
         "Select * from Tienda..sysobjects  where type = 'U' and name = 'Pedidos' and uid = (select uid from "
         "Tienda..sysusers where name = 'juan') order by name",
         "Select * from Tienda..syscolumns  where id = 77 order by colid", "juan"},
    };
    for (const Caso& c : casos) {
        frmTabla* d = Nueva({"cliente", "pais"}, c.base);
        // The table lookup answers id 77, which the column query must then use.
        conexion->Responde(c.consultaTabla, QStringList{"name", "id"}, {{c.tabla, 77}});
        conexion->Responde(c.consultaColumnas, QStringList{"Name"}, {{"id"}, {"pais"}, {"codigo"}});
        // A dbo entry is added first, so the selected item at position 1 must be the owner's table
        // and not dbo's one of the same name.
        frmTabla::AgregaTablaExterna(d->cboExterna, "dbo", c.propietario.isEmpty() ? "Otra" : c.tabla);
        frmTabla::AgregaTablaExterna(d->cboExterna, c.propietario, c.tabla);
        // An owner's table is shown as owner.table; without an owner, just the name.
        EXPECT_EQ(d->cboExterna->itemText(1), c.propietario.isEmpty() ? c.tabla : c.propietario + "." + c.tabla);
        d->cboExterna->setCurrentIndex(1);
        // Two pairs, one half-filled pair, an empty row, and the cursor on row 4.
        NuevaRelacion(d, QStringLiteral("FK"), {{"cliente", "id", "Otra"}, {"pais", ""}, {"", "pais"}});
        d->TDBGridRelaciones->FilaActual(4);
        d->TDBGridRelaciones->ColumnaActual(2);
        d->TDBGridRelaciones_ButtonClick(2);
        EXPECT_EQ(conexion->Enviadas, (QStringList{c.consultaTabla, c.consultaColumnas}));
        EXPECT_EQ(Elementos(d->TDBGridRelaciones->Columns(2).ValueItems()), (QStringList{"id", "pais", "codigo"}));
        // Every row holding a value, and the cursor row 4, get the referenced table, replacing
        // "Otra". The empty row 3 and row 5 stay blank.
        EXPECT_EQ(Columna(d->ArrayRelaciones(0, 0), 3, 6), (QStringList{c.tabla, c.tabla, c.tabla, "", c.tabla, ""}));
        const QString& p = c.propietario;
        // The owner is written into the same rows as the table.
        EXPECT_EQ(Columna(d->ArrayRelaciones(0, 0), ColumnaPropietarioReferida, 6), (QStringList{p, p, p, "", p, ""}));
        // PrefijoBD follows the database, bracketed when its name has a space.
        EXPECT_EQ(PrefijoBD, c.base == "Tienda" ? QStringLiteral("Tienda..") : QStringLiteral("[Mi Base].."));
        // Built again, the list does not grow.
        d->TDBGridRelaciones_ButtonClick(2);
        EXPECT_EQ(d->TDBGridRelaciones->Columns(2).ValueItems().Count(), 3);
        EXPECT_TRUE(mensajes.Cajas().isEmpty());
        d->DescargaSinPreguntar();
    }
}

TEST_F(EditorIndices, TheOwnColumnListOffersEveryNamedColumn) {
    // Own columns come from the grid. Blank rows are skipped and, as the check on two clicks
    // shows, the list does not grow when rebuilt.
    frmTabla* d = Nueva({"id", "  ", "cliente", "", "pais"});
    d->cboExterna->addItem(QStringLiteral("Clientes"));
    d->cboExterna->setCurrentIndex(0);
    NuevaRelacion(d, QStringLiteral("FK"), {{"cliente", "id", "Clientes"}});
    d->TDBGridRelaciones_ButtonClick(1);
    d->TDBGridRelaciones_ButtonClick(1);
    EXPECT_EQ(Elementos(d->TDBGridRelaciones->Columns(1).ValueItems()), (QStringList{"id", "cliente", "pais"}));
    EXPECT_TRUE(conexion->Enviadas.isEmpty());
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(EditorIndices, LeavingThePairGridWithAHalfPairAsks) {
    struct Caso {
        // Each case holds the pairs, the answer given (0 when no question is expected), and the
        // row where No must leave the cursor.
        QList<QStringList> pares;
        int respuesta;  // 0: no question
        int fila;       // where No leaves the cursor
    };
    // The first half-filled row is the one reported. Fully empty rows are passed over, and a
    // relation with no pairs at all asks nothing.
    const Caso casos[] = {
        {{{"id", "id"}, {"pais", ""}}, vb::vbNo, 1},
        {{{"id", "id"}, {"", ""}, {"", "codigo"}}, vb::vbNo, 2},
        {{{"", "codigo"}}, vb::vbYes, -1},
        {{{"id", "id"}, {"pais", "pais"}}, 0, -1},
        {{}, 0, -1},
    };
    for (const Caso& c : casos) {
        frmTabla* d = Nueva({"id", "pais"}, QStringLiteral("Tienda"), 2);
        NuevaRelacion(d, QStringLiteral("FK"), c.pares);
        // The cursor starts on row 5, so moving it to the half pair is visible.
        d->TDBGridRelaciones->FilaActual(5);
        if (c.respuesta) mensajes.Respuestas = {c.respuesta};
        // The leave handler is called directly, without a real focus change.
        d->TDBGridRelaciones_LostFocus();
        if (!c.respuesta) {
            EXPECT_TRUE(mensajes.Cajas().isEmpty());
            EXPECT_EQ(d->NumeroRelaciones, 1);
        } else {
            ASSERT_EQ(mensajes.Cajas().size(), 1);
            EXPECT_EQ(mensajes.Cajas()[0].texto, kPreguntaRelacion);
            EXPECT_EQ(mensajes.Cajas()[0].estilo, kEstiloPregunta);
            EXPECT_EQ(d->NumeroRelaciones, c.respuesta == vb::vbYes ? 0 : 1);
            if (c.respuesta == vb::vbNo) {
                EXPECT_EQ(d->TDBGridRelaciones->FilaActual(), c.fila);
                EXPECT_EQ(QApplication::focusWidget(), d->TDBGridRelaciones);
            }
            mensajes.Cajas().clear();
        }
        d->DescargaSinPreguntar();
    }
    // The cursor lands on the array row wherever the grid is scrolled; in English.
    Idioma = 1;
    frmTabla* d = Nueva({"id", "pais"}, QStringLiteral("Tienda"), 2);
    NuevaRelacion(d, QStringLiteral("FK"), {{"id", "id"}, {"pais", ""}});
    // Scrolling one row makes FilaActual relative to the first row shown, so array row 0 reads as
    // -1.
    d->TDBGridRelaciones->PrimeraFila(1);
    ASSERT_EQ(d->TDBGridRelaciones->FilaActual(), -1);  // row 0, above the first row shown
    mensajes.Respuestas = {vb::vbNo};
    d->TDBGridRelaciones_LostFocus();
    EXPECT_EQ(TextosCajas(), QStringList{"Relation can't exist with space column. Do you want to delete relation?"});
    // After No, the first row shown plus the current row gives array row 1, the half-filled pair.
    EXPECT_EQ(d->TDBGridRelaciones->PrimeraFila() + d->TDBGridRelaciones->FilaActual(), 1);
}

TEST_F(EditorIndices, NamingAndDeletingRelations) {
    frmTabla* d = Nueva();
    d->cboExterna->addItem(QStringLiteral("Clientes"));
    d->cboExterna->addItem(QStringLiteral("Paises"));
    d->cboExterna->setCurrentIndex(-1);
    NuevaRelacion(d, QStringLiteral("FK_Clientes"), {{"cliente", "id", "Clientes"}});
    // Naming a relation moves the focus to the referenced table list.
    EXPECT_EQ(QApplication::focusWidget(), d->cboExterna);
    EXPECT_EQ(Estado({d->lblRelaciones, d->lblExterna, d->fraRelaciones, d->cmdEliminarRelacion}),
              (QStringList{"lblRelaciones+", "lblExterna+", "fraRelaciones+", "cmdEliminarRelacion+"}));
    NuevaRelacion(d, QStringLiteral("FK_Paises"), {{"pais", "codigo", "Paises"}, {"region", "region", "Paises"}});
    EXPECT_EQ(Elementos(d->cboRelaciones), (QStringList{"FK_Clientes", "FK_Paises"}));
    // Selecting shows the relation and its referenced table; a name already
    // listed selects its relation.
    d->cboRelaciones->setCurrentIndex(0);
    EXPECT_EQ(d->cboExterna->currentText(), QStringLiteral("Clientes"));
    d->cboRelaciones->setCurrentIndex(1);
    EXPECT_EQ(d->cboExterna->currentText(), QStringLiteral("Paises"));
    // Naming an existing relation selects it, rebinds the grid and marks the design.
    d->cmdNuevaRelacion->click();
    d->Modificado = false;
    Nombra(d->txtNombreRelacion, QStringLiteral("FK_Clientes"));
    EXPECT_EQ(d->NumeroRelaciones, 2);
    EXPECT_EQ(d->cboRelaciones->currentIndex(), 0);
    EXPECT_EQ(d->cboExterna->currentText(), QStringLiteral("Clientes"));
    EXPECT_EQ(d->TDBGridRelaciones->MatrizEnlazada(), d->ArrayRelaciones(0, 0));
    EXPECT_TRUE(d->Modificado);

    // Deleting the first leaves the former second, selected.
    d->Modificado = false;
    // The first relation is deleted, so FK_Paises moves into slot 0 with both its pairs, and slot
    // 1 is left with neither a name nor an array.
    d->cmdEliminarRelacion->click();
    EXPECT_EQ(d->NumeroRelaciones, 1);
    EXPECT_EQ(Elementos(d->cboRelaciones), QStringList{"FK_Paises"});
    EXPECT_EQ(d->cboRelaciones->currentIndex(), 0);
    EXPECT_EQ(d->TablaRelaciones.Lee(0, 0), QStringLiteral("FK_Paises"));
    EXPECT_EQ(d->TablaRelaciones.Lee(0, 1), QString());
    EXPECT_EQ(Columna(d->ArrayRelaciones(0, 0), 1, 3), (QStringList{"pais", "region", ""}));
    EXPECT_EQ(Columna(d->ArrayRelaciones(0, 0), 2, 3), (QStringList{"codigo", "region", ""}));
    EXPECT_EQ(d->ArrayRelaciones.Lee(0, 1), nullptr);
    EXPECT_EQ(d->TDBGridRelaciones->MatrizEnlazada(), d->ArrayRelaciones(0, 0));
    EXPECT_TRUE(d->Modificado);

    // The last one: the six controls off.
    d->cmdEliminarRelacion->click();
    EXPECT_EQ(d->NumeroRelaciones, 0);
    EXPECT_EQ(d->cboRelaciones->count(), 0);
    EXPECT_EQ(Estado({d->lblNombreRelacion, d->fraNombreRelacion, d->lblRelaciones, d->lblExterna, d->fraRelaciones,
                      d->cmdEliminarRelacion}),
              (QStringList{"lblNombreRelacion-", "fraNombreRelacion-", "lblRelaciones-", "lblExterna-",
                           "fraRelaciones-", "cmdEliminarRelacion-"}));
    EXPECT_EQ(d->TDBGridRelaciones->MatrizEnlazada(), d->ArrayRelaciones(0, 0));
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(EditorIndices, ADesignHoldsAHundredRelations) {
    frmTabla* d = Nueva();
    // Relation names sit in column 0 of TablaRelaciones. CargaRelaciones fills the list from the
    // 100 names written here.
    for (int i = 0; i < 100; ++i) d->TablaRelaciones(0, i) = "FK" + QString::number(i);
    d->CargaRelaciones();
    EXPECT_EQ(d->NumeroRelaciones, 100);
    // The 101st relation is refused with the out-of-range message, and an existing name still
    // selects its entry.
    d->cmdNuevaRelacion->click();
    Nombra(d->txtNombreRelacion, QStringLiteral("FK100"));
    EXPECT_EQ(TextosCajas(), QStringList{kFueraDeIntervalo});
    EXPECT_EQ(d->NumeroRelaciones, 100);
    EXPECT_EQ(d->cboRelaciones->count(), 100);
    EXPECT_EQ(d->TablaRelaciones.Lee(0, 100), QString());
    EXPECT_EQ(d->ArrayRelaciones.Lee(0, 100), nullptr);
    Nombra(d->txtNombreRelacion, QStringLiteral("FK7"));
    EXPECT_EQ(d->cboRelaciones->currentIndex(), 7);
    EXPECT_EQ(TextosCajas().size(), 1);
}

// ---- The load and the close ----

TEST_F(EditorIndices, TheCloseChecksBothGridsBeforeTheSaveQuestion) {
    frmTabla* d = Nueva();
    // The relation has a half pair and the index has no keys, so each of the two grids has
    // something to ask about.
    NuevaRelacion(d, QStringLiteral("FK"), {{"id", ""}});
    NuevoIndice(d, QStringLiteral("IX"));
    // Leaving the key grid for another page asks already; No cannot give
    // the focus back to a grid out of sight.
    mensajes.Respuestas = {vb::vbNo};
    // Moving to page 0 while in the key grid asks at once. No cannot return the focus to a grid
    // that is now out of sight.
    d->SSTabIndicesRelaciones->PestañaActual(0);
    EXPECT_EQ(TextosCajas(), QStringList{kPreguntaIndice});
    EXPECT_NE(QApplication::focusWidget(), d->TDBGridIndices);
    mensajes.Cajas().clear();
    // The close asks for each grid (No keeps it as it is, and gives no
    // focus to a grid out of sight, so that Cancel, which sends the focus
    // to the column grid, asks nothing more), then the save question.
    mensajes.Respuestas = {vb::vbNo, vb::vbNo, vb::vbCancel};
    EXPECT_FALSE(d->Unload());
    EXPECT_EQ(TextosCajas(), (QStringList{kPreguntaIndice, kPreguntaRelacion, "¿Desea Guardar los cambios?"}));
    // Yes to both: the index and the relation go before the question.
    mensajes.Cajas().clear();
    // Yes to both deletes the index and the relation before the save question, and Cancel still
    // keeps the designer open.
    mensajes.Respuestas = {vb::vbYes, vb::vbYes, vb::vbCancel};
    EXPECT_FALSE(d->Unload());
    EXPECT_EQ(d->NumeroIndices, 0);
    EXPECT_EQ(d->NumeroRelaciones, 0);
    EXPECT_EQ(TextosCajas().size(), 3);
}

TEST_F(EditorIndices, ALoadedTableShowsItsFirstIndexAndRelation) {
    Abre({"Tienda"});
    Objetos(SqlTablas("Tienda.."), "tipo", {{"Clientes", "U", "dbo"}, {"Pedidos", "U", "dbo"}});
    // Builds the single-field lookups the load sends, such as the name of an object or column by
    // id.
    auto busca = [](const QString& campo, const QString& tabla, const QString& condicion) {
        return "Select " + campo + " from Tienda.." + tabla + " where " + condicion;
    };
    // Filegroup 2 is INDICES. The loaded primary key refers to it by its groupid.
    conexion->RespondePatron("sysfilegroups g order by groupid", QStringList{"groupname", "status", "groupid", "filecount"},
                             {{"PRIMARY", 16, 1, 1}, {"INDICES", 0, 2, 1}});
    conexion->Responde("Select * from Tienda..sysobjects  where type = 'U' and name = 'Pedidos' and uid = (select uid "
                       "from Tienda..sysusers where name = 'dbo') order by name",
                       QStringList{"name", "id"}, {{"Pedidos", 101}});
    conexion->Responde("Select * from Tienda..syscolumns  where id = 101 order by colid",
                       QStringList{"name", "xtype", "length", "prec", "scale", "isnullable", "cdefault", "collation"},
                       {{"id", 56, 4, 10, 0, 0, 0, QVariant()},
                        {"cliente", 56, 4, 10, 0, 0, 0, QVariant()},
                        {"alta", 61, 8, 23, 3, 0, 0, QVariant()}});
    // Two indexes are returned: PK_Pedidos in filegroup 2 with a fill factor of 90, and IX_alta in
    // filegroup 1.
    conexion->Responde(
        "Select * from Tienda..sysindexes  where id = 101 and indid <> 255 and (status & 64)=0 order by indid",
        QStringList{"name", "indid", "status", "groupid", "origfillfactor", "keys"},
        {{"PK_Pedidos", 1, 2066, 2, 90, "k"}, {"IX_alta", 2, 0, 1, 0, "k"}});
    // The PK object type is what makes the load show PK_Pedidos as a primary key.
    conexion->Responde(busca("xtype", "sysobjects", "name = 'PK_Pedidos' and parent_obj=101"), QStringList{"xtype"},
                       {{"PK"}});
    conexion->Responde(busca("groupname", "sysfilegroups", "groupid=1"), QStringList{"g"}, {{"PRIMARY"}});
    conexion->Responde(busca("groupname", "sysfilegroups", "groupid=2"), QStringList{"g"}, {{"INDICES"}});
    // Each index's keys come as colids, resolved to names through syscolumns: colid 1 gives id and
    // colid 3 gives alta.
    conexion->Responde("Select * from Tienda..sysindexkeys  where id = 101 and indid = 1 order by keyno",
                       QStringList{"colid"}, {{1}});
    conexion->Responde("Select * from Tienda..sysindexkeys  where id = 101 and indid = 2 order by keyno",
                       QStringList{"colid"}, {{3}});
    for (const auto& [colid, nombre] : {std::pair{1, "id"}, {2, "cliente"}, {3, "alta"}})
        conexion->Responde(busca("name", "syscolumns", "id=101 and colid=" + QString::number(colid)),
                           QStringList{"name"}, {{nombre}});
    // sysreferences rows carry 16 own/referenced colid pairs. Only the first pair is set: own
    // colid 2 (cliente) refers to colid 1 (id) of table 100.
    QStringList campos{"constid", "fkeyid", "rkeyid"};
    QList<QVariant> clave{301, 101, 100};
    for (int k = 1; k <= 16; ++k) {
        campos << "fkey" + QString::number(k) << "rkey" + QString::number(k);
        clave << (k == 1 ? 2 : 0) << (k == 1 ? 1 : 0);
    }
    conexion->Responde("Select * from Tienda..sysreferences  where fkeyid = 101", campos, {clave});
    conexion->Responde(busca("name", "sysobjects", "id=100"), QStringList{"name"}, {{"Clientes"}});
    conexion->Responde(busca("name", "sysobjects", "id=301"), QStringList{"name"}, {{"FK_Pedidos_Clientes"}});
    conexion->Responde(busca("name", "syscolumns", "id=100 and colid=1"), QStringList{"name"}, {{"id"}});

    auto* f = frmAdministrador::SiExiste();
    // The database node and the second table in the list are selected before the design menu,
    // which opens that table's designer.
    f->trvBD->Nodes().Item(QStringLiteral("DTTienda")).Selected(true);
    f->ltvTablas->ListItems().Item(2).Selected(true);
    m()->mnuDiseño_Click();
    frmTabla* d = Tablas(1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(mensajes.Cajas().isEmpty()) << TextosCajas().join('|').toStdString();
    EXPECT_EQ(Elementos(d->cboIndices), (QStringList{"PK_Pedidos", "IX_alta"}));
    EXPECT_EQ(d->cboIndices->currentIndex(), 0);
    EXPECT_EQ(d->txtNombreIndice->text(), QStringLiteral("PK_Pedidos"));
    EXPECT_TRUE(d->optClavePrimaria->isChecked());
    EXPECT_TRUE(d->chkIndiceUnico->isChecked());
    EXPECT_TRUE(d->chkAgrupado->isChecked());
    EXPECT_EQ(d->cboGrupoArchivoIndices->currentText(), QStringLiteral("INDICES"));
    EXPECT_EQ(d->TDBGridIndices->MatrizEnlazada(), d->ArrayIndices(0, 0));
    // PK_Pedidos loads as a primary key, clustered and unique, in INDICES with a fill factor of
    // 90.
    EXPECT_EQ(Entrada(d, 0), (QStringList{"PK_Pedidos", "P", "1", "1", "INDICES", "90"}));
    // Built at the load, before any index was selected: every column.
    EXPECT_EQ(Elementos(d->TDBGridIndices->Columns(1).ValueItems()), (QStringList{"id", "cliente", "alta"}));
    EXPECT_EQ(Elementos(d->cboRelaciones), QStringList{"FK_Pedidos_Clientes"});
    EXPECT_EQ(d->cboExterna->currentText(), QStringLiteral("Clientes"));
    EXPECT_EQ(d->TDBGridRelaciones->MatrizEnlazada(), d->ArrayRelaciones(0, 0));
    // For a loaded table the index kind frame stays switched off, and the design starts out marked
    // as modified.
    EXPECT_FALSE(d->fraTipoIndice->isEnabled());
    EXPECT_TRUE(d->Modificado);
}

// However Delete is pressed, when it deletes the last entry and is switched
// off with it, the keyboard stays on the page, on the button that makes a new one.
TEST_F(EditorIndices, DeletingTheLastEntryLeavesTheKeyboardOnNew) {
    // For each page, Delete is pressed by its Alt key, by Space with the focus on it, or by a
    // mouse click.
    for (const int pagina : {1, 2})
        for (const char como : {'A', ' ', 'C'}) {
            SCOPED_TRACE(std::to_string(pagina) + como);
            frmTabla* d = Nueva({"id"}, QStringLiteral("Tienda"), pagina);
            d->cboExterna->addItem(QStringLiteral("Clientes"));
            if (pagina == 1) NuevoIndice(d, QStringLiteral("IX"), {"id"});
            else NuevaRelacion(d, QStringLiteral("FK"), {{"id", "id", "Clientes"}});
            QPushButton* eliminar = pagina == 1 ? d->cmdEliminarIndice : d->cmdEliminarRelacion;
            // The keyboard on the entry's name, or on Delete itself.
            if (como == 'C') Clic(eliminar, QPoint(5, 5));
            else if (como == ' ') eliminar->setFocus(Qt::MouseFocusReason);
            else (pagina == 1 ? d->txtNombreIndice : d->txtNombreRelacion)->setFocus(Qt::MouseFocusReason);
            if (como != 'C') QTest::keyClick(QApplication::focusWidget(), como == 'A' ? Qt::Key_E : Qt::Key_Space,
                                             como == 'A' ? Qt::AltModifier : Qt::NoModifier);
            // The Alt key's click may arrive later, so this waits until Delete has been switched
            // off. Pending focus changes are then run before the check.
            QTRY_VERIFY(!eliminar->isEnabled());
            QCoreApplication::processEvents();
            // With Delete off, the focus must rest on that page's New button and not leave the
            // page.
            EXPECT_EQ(QApplication::focusWidget(), pagina == 1 ? d->cmdNuevoIndice : d->cmdNuevaRelacion);
            d->DescargaSinPreguntar();
        }
}
