/*
 * Unit tests for the shared helper routines: error and user message boxes, opening recordsets,
 * lookups and existence checks that build SQL text, combo search, showing MDI child windows,
 * Enter-key field navigation and keyboard answers in the question box. Every test uses the
 * fixture's scripted connection. `Responde` and `Falla` script its answers and `Enviadas` records
 * each statement sent, so tests check the exact SQL. `mensajes.Cajas()` lists each box shown, with
 * its text, style and title, so tests check what the user would see as well as the values
 * returned.
 */
#include "common/funciones.h"

#include "app/mdiprincipal.h"
#include "common/menusprincipales.h"
#include "platform/formularios.h"
#include "support/entorno.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// Fixture that opens the scripted connection and installs it as the global `Conexion`. It also
// sets `PrefijoBD`, so every statement built below names its table as "Ventas..table".
class Funciones : public PruebaTolvek {
protected:
    void SetUp() override {
        // The base `SetUp` runs first so that `conexion` exists before it is opened and shared.
        PruebaTolvek::SetUp();
        conexion->AbreSinMas();
        Conexion = conexion;
        // The prefix is joined straight onto the table name, so "sysobjects" becomes
        // "Ventas..sysobjects" in the expected SQL.
        PrefijoBD = QStringLiteral("Ventas..");
    }
};

// The normal box shows only the number and the description, as " Error Nº:208 (…)". The context
// text and the procedure name given as the first two arguments do not appear.
TEST_F(Funciones, MuestraErrorShowsNumberAndText) {
    MuestraError(QStringLiteral("Error cargando datos."), QStringLiteral("CreaRecordset"), 208,
                 QStringLiteral("Invalid object name 'x'."));
    // An empty context is accepted, and a negative error number is printed unchanged.
    MuestraError(QString(), QStringLiteral("P"), -2147467259, QStringLiteral("Login failed"));
    ASSERT_EQ(mensajes.Cajas().size(), 2);
    EXPECT_EQ(mensajes.Cajas()[0].texto, QStringLiteral(" Error Nº:208 (Invalid object name 'x'.)."));
    EXPECT_EQ(mensajes.Cajas()[0].estilo, 48);
    EXPECT_EQ(mensajes.Cajas()[0].titulo, QStringLiteral("Atención."));
    EXPECT_EQ(mensajes.Cajas()[1].texto, QStringLiteral(" Error Nº:-2147467259 (Login failed)."));
}

// When the first box cannot be shown, a second box is tried that includes the context and the
// procedure. Traced: "Error critico. \r" + "Error buscando registro." + "." + "BuscaRegistro" +
// "\rNº:13 (Type mismatch).". Because the context already ends in a period, the text has "..".
TEST_F(Funciones, MuestraErrorFallsBackToTheCriticalBox) {
    mensajes.FallarSiguientes = 1;
    MuestraError(QStringLiteral("Error buscando registro."), QStringLiteral("BuscaRegistro"), 13,
                 QStringLiteral("Type mismatch"));
    ASSERT_EQ(mensajes.Cajas().size(), 1);
    EXPECT_EQ(mensajes.Cajas()[0].texto,
              QStringLiteral("Error critico. \rError buscando registro..BuscaRegistro\rNº:13 (Type mismatch)."));
    EXPECT_EQ(mensajes.Cajas()[0].estilo, 16);
    EXPECT_EQ(mensajes.Cajas()[0].titulo, QStringLiteral("Atención."));

    mensajes.FallarSiguientes = 2;  // neither box can be shown: nothing escapes
    EXPECT_NO_THROW(MuestraError(QString(), QStringLiteral("X"), 1, QStringLiteral("y")));
}

// `Atrapa` runs the lambda and returns false when it fails. Work done before the failure stays
// done (resultado is 5). The mouse pointer goes back to its default, and the error is reported in
// `MuestraError`'s format.
TEST_F(Funciones, AFailureIsReportedAndRestoresThePointer) {
    PunteroRaton(vb::vbHourglass);
    int resultado = 0;
    const bool ok = Atrapa("Prueba", [&] {
        resultado = 5;
        FallaNumero(errnum::FueraDeIntervalo);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(resultado, 5);
    EXPECT_EQ(PunteroRaton(), vb::vbDefault);
    EXPECT_EQ(TextosCajas(), QStringList{QStringLiteral(" Error Nº:9 (Subscript out of range).")});
}

// With `Idioma` 1 the second text is shown. With 0 and 7 alike, the first text is shown. Each
// message is a box titled "Tolvek".
TEST_F(Funciones, UserMessagesFollowTheLanguage) {
    Mensaje = QStringLiteral("anterior");
    Idioma = 1;
    MensajeUsuario(QStringLiteral("Introduzca servidor."), QStringLiteral("Insert server."));
    Idioma = 0;
    MensajeUsuario(QStringLiteral("Introduzca servidor."), QStringLiteral("Insert server."));
    Idioma = 7;
    MensajeUsuario(QStringLiteral("Introduzca usuario."), QStringLiteral("Insert user."));
    EXPECT_EQ(TextosCajas(), (QStringList{"Insert server.", "Introduzca servidor.", "Introduzca servidor."}));
    EXPECT_EQ(mensajes.Cajas()[0].titulo, QStringLiteral("Tolvek"));
    EXPECT_EQ(mensajes.Cajas()[0].estilo, 48);
}

// On success the recordset is open with one row and `CursorLocation` 3. On a failed statement it
// is left closed and error 207 is reported. A null connection also returns false and adds one box,
// taking the count from 1 to 2.
TEST_F(Funciones, CreaRecordsetOpensOrReports) {
    conexion->Responde(QStringLiteral("select 1"), {QStringLiteral("n")}, {{1}});
    conexion->Falla(QStringLiteral("select x"), 207, QStringLiteral("Invalid column name 'x'."));
    datos::Recordset rs;
    ASSERT_TRUE(CreaRecordset(Conexion, rs, QStringLiteral("select 1")));
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.CursorLocation, 3);
    EXPECT_FALSE(CreaRecordset(Conexion, rs, QStringLiteral("select x")));
    EXPECT_EQ(rs.State(), datos::adStateClosed);
    EXPECT_EQ(TextosCajas(), QStringList{QStringLiteral(" Error Nº:207 (Invalid column name 'x'.).")});
    std::shared_ptr<datos::Connection> ninguna;
    EXPECT_FALSE(CreaRecordset(ninguna, rs, QStringLiteral("select 1")));
    EXPECT_EQ(mensajes.Cajas().size(), 2);
}

// The arguments are table, result field, then up to three (column, value, type) triples. Numeric
// values are trimmed and unquoted ("id=12"). The first text condition uses "= '…'", later ones use
// "Like '…'", and a triple with an empty column is skipped.
TEST_F(Funciones, BuscaRegistroBuildsItsStatement) {
    QString valor = QStringLiteral(" 12 ");
    BuscaRegistro(Conexion, QStringLiteral("syscolumns"), QStringLiteral("name"), QStringLiteral("id"), valor,
                  QStringLiteral("Numerico"), QStringLiteral("colid"), QStringLiteral("3"),
                  QStringLiteral("Numerico"), QString(), QStringLiteral("ignored"), QStringLiteral("Texto"),
                  QStringLiteral("xtype"), QStringLiteral("D"), QStringLiteral("Texto"));
    // `valor` is passed by reference, so the trimmed value is visible to the caller.
    EXPECT_EQ(valor, QStringLiteral("12"));  // trimmed and written back
    // Text values are not trimmed (' a b '), and the table name keeps its trailing space, giving
    // two spaces before "where".
    BuscaRegistro(Conexion, QStringLiteral("sysobjects "), QStringLiteral("name"), QStringLiteral("name"),
                  QStringLiteral(" a b "), QStringLiteral("Texto"), QStringLiteral("parent_obj"), QStringLiteral("5"),
                  QStringLiteral("Numerico"));
    BuscaRegistro(Conexion, QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("c"), QStringLiteral("1"),
                  QStringLiteral("Otro"), QStringLiteral("d"), QStringLiteral("2"), QStringLiteral("Otro"));
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{"Select name from Ventas..syscolumns where id=12 and colid=3 and xtype Like 'D'",
                           "Select name from Ventas..sysobjects  where name = ' a b ' and parent_obj=5",
                           "Select f from Ventas..t and d"}));
}

// The result is the first field of the first row ("Clientes", not "Otros"). A null field, no rows
// and a failed statement all give an empty string. Only the failure shows a box.
TEST_F(Funciones, BuscaRegistroAnswers) {
    conexion->Responde(QStringLiteral("Select name from Ventas..sysobjects where id=7"), {QStringLiteral("name")},
                       {{QStringLiteral("Clientes")}, {QStringLiteral("Otros")}});
    conexion->Responde(QStringLiteral("Select text from Ventas..syscomments where id=8"), {QStringLiteral("text")},
                       {{QVariant()}});
    conexion->Responde(QStringLiteral("Select id from Ventas..sysobjects where id=9"), {QStringLiteral("id")}, {});
    conexion->Falla(QStringLiteral("Select id from Ventas..sysobjects where id=10"), 208,
                    QStringLiteral("Invalid object name."));
    EXPECT_EQ(BuscaRegistro(Conexion, "sysobjects", "name", "id", "7", "Numerico"), QStringLiteral("Clientes"));
    EXPECT_EQ(BuscaRegistro(Conexion, "syscomments", "text", "id", "8", "Numerico"), QString());
    EXPECT_EQ(BuscaRegistro(Conexion, "sysobjects", "id", "id", "9", "Numerico"), QString());
    EXPECT_EQ(BuscaRegistro(Conexion, "sysobjects", "id", "id", "10", "Numerico"), QString());
    EXPECT_EQ(TextosCajas(), QStringList{QStringLiteral(" Error Nº:208 (Invalid object name.).")});
}

// A blank value sends nothing and returns empty. For the numeric case, the trimmed empty value is
// written back into `blancos`.
TEST_F(Funciones, BuscaRegistroSendsNothingForAnEmptyOrFalseValue) {
    QString blancos = QStringLiteral("   ");
    EXPECT_EQ(BuscaRegistro(Conexion, "t", "f", "id", blancos, "Numerico"), QString());
    EXPECT_EQ(blancos, QString());
    EXPECT_EQ(BuscaRegistro(Conexion, "t", "f", "name", "", "Texto"), QString());
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
    // Quotes inside a text value stay inside the literal.
    BuscaRegistro(Conexion, "sysobjects", "id", "name", "O'Brien", "Texto", "xtype", "x'--", "Texto");
    // Text with characters outside Latin-1 gets the N prefix, as in N'Jiří'.
    BuscaRegistro(Conexion, "sysobjects", "id", "name", "Jiří", "Texto");
    // A "number" that is not one is refused before anything is sent.
    EXPECT_EQ(BuscaRegistro(Conexion, "sysobjects", "name", "id", "1 or 1=1", "Numerico"), QString());
    EXPECT_EQ(BuscaRegistro(Conexion, "sysobjects", "name", "id", "1", "Numerico", "uid", "0;drop table t",
                            "Numerico"),
              QString());
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{"Select id from Ventas..sysobjects where name = 'O''Brien' and xtype Like 'x''--'",
                           "Select id from Ventas..sysobjects where name = N'Jiří'"}));
    ASSERT_EQ(mensajes.Cajas().size(), 2);
    EXPECT_TRUE(mensajes.Cajas()[0].texto.startsWith(QStringLiteral(" Error Nº:13 (")));
}

// `ExisteRegistro` takes a warn flag, a table and a list of {column, value, type} conditions, and
// selects the first condition's column. A returned row gives true and no rows gives false. A
// failed statement gives true after reporting the error.
TEST_F(Funciones, ExisteRegistroStatementsAndAnswers) {
    conexion->Responde(QStringLiteral("Select name from Ventas..sysusers where name = 'juan' and uid=5"),
                       {QStringLiteral("name")}, {{QStringLiteral("juan")}});
    conexion->Responde(QStringLiteral("Select name from Ventas..sysusers where name = 'ana'"),
                       {QStringLiteral("name")}, {});
    conexion->Falla(QStringLiteral("Select name from Ventas..sysusers where name = 'x'"), 229,
                    QStringLiteral("Permission denied."));
    EXPECT_TRUE(ExisteRegistro(Conexion, false, "sysusers", {{"name", "juan", "Texto"}, {"uid", "5", "Numerico"}}));
    EXPECT_FALSE(ExisteRegistro(Conexion, false, "sysusers", {{"name", "ana", "Texto"}}));
    EXPECT_TRUE(ExisteRegistro(Conexion, false, "sysusers", {{"name", "x", "Texto"}}));
    // An empty value returns false without sending anything, so only three statements are
    // recorded.
    EXPECT_FALSE(ExisteRegistro(Conexion, true, "sysusers", {{"name", "", "Texto"}}));
    EXPECT_EQ(conexion->Enviadas.size(), 3);
    EXPECT_EQ(TextosCajas(), QStringList{QStringLiteral(" Error Nº:229 (Permission denied.).")});
}

// `RespondePatron` answers any statement starting with "Select" with one row, so each call finds a
// record and warns.
TEST_F(Funciones, ExisteRegistroWarnsInSpanish) {
    conexion->RespondePatron(QStringLiteral("^Select"), {QStringLiteral("c")}, {{QStringLiteral("x")}});
    Idioma = 1;
    EXPECT_TRUE(ExisteRegistro(Conexion, true, "Clientes", {{"cod", "A1", "Texto"}}));
    EXPECT_TRUE(ExisteRegistro(Conexion, true, "Clientes", {{"cod", "A1", "Texto"}, {"serie", "2", "Numerico"}}));
    EXPECT_TRUE(ExisteRegistro(Conexion, true, "Clientes",
                               {{"cod", "A1", "Texto"}, {"serie", "2", "Numerico"}, {"año", "2024", "Numerico"}}));
    // The warning joins the values with "/" in condition order. Its title is "Atención" with no
    // final period, unlike `MuestraError`'s "Atención.".
    EXPECT_EQ(TextosCajas(), (QStringList{"El codigo A1 ya existe en la tabla Clientes",
                                          "El codigo A1/2 ya existe en la tabla Clientes",
                                          "El codigo A1/2/2024 ya existe en la tabla Clientes"}));
    EXPECT_EQ(mensajes.Cajas()[0].titulo, QStringLiteral("Atención"));
    EXPECT_EQ(mensajes.Cajas()[0].estilo, 48);
    EXPECT_EQ(conexion->Enviadas[2],
              QStringLiteral("Select cod from Ventas..Clientes where cod = 'A1' and serie=2 and año=2024"));
}

// A value that is not a number is handled like a failure. Error 13 is reported and true is
// returned, with nothing sent.
TEST_F(Funciones, ExisteRegistroRefusesANumberThatIsNot) {
    EXPECT_TRUE(ExisteRegistro(Conexion, false, "sysobjects", {{"id", "1 or 1=1", "Numerico"}}));
    EXPECT_TRUE(conexion->Enviadas.isEmpty());
    ASSERT_EQ(mensajes.Cajas().size(), 1);
    EXPECT_TRUE(mensajes.Cajas()[0].texto.startsWith(QStringLiteral(" Error Nº:13 (")));
}

// Each item is trimmed and compared case-sensitively. "  Master " fails on case, so index 1
// ("master  ") is chosen. An empty combo, or one with no match, returns false, and a miss leaves
// `currentIndex` at -1.
TEST_F(Funciones, BuscarComboCadenaMatchesTrimmedExactText) {
    QComboBox combo;
    EXPECT_FALSE(BuscarComboCadena(QStringLiteral("master"), &combo));
    combo.addItems({QStringLiteral("  Master "), QStringLiteral("master  "), QStringLiteral("model")});
    EXPECT_TRUE(BuscarComboCadena(QStringLiteral("master"), &combo));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_FALSE(BuscarComboCadena(QStringLiteral("tempdb"), &combo));
    EXPECT_EQ(combo.currentIndex(), -1);
}

namespace {
// Single-instance child form. `Instancia()` returns the one instance, creating it if needed, and
// `SiExiste()` returns it or nullptr. `cargas` counts loads of this instance. `creadas` is static
// and counts loads across all instances, so it proves no second instance was loaded.
class VentanaPrueba : public FormularioUnico<VentanaPrueba> {
public:
    VentanaPrueba() : FormularioUnico(QStringLiteral("frmVista"), Clase::Hija) { resize(200, 100); }
    int cargas = 0;
    static inline int creadas = 0;

protected:
    void Form_Load() override {
        ++cargas;
        ++creadas;
    }
};

// Plain `Formulario`, so each `new` gives a separate window with the same name.
class Diseñador : public Formulario {
public:
    Diseñador() : Formulario(QStringLiteral("frmTabla"), Clase::Hija) { resize(200, 100); }
};
}  // namespace

// Names compare case-insensitively. Calling `Instancia()` alone is enough for the form to exist,
// and `Unload` removes it so that `SiExiste` returns nullptr.
TEST_F(Funciones, WindowsAreFoundByNameInAnyCase) {
    mdiPrincipal::Instancia()->Show();
    EXPECT_TRUE(ExisteFormulario(QStringLiteral("MDIPRINCIPAL")));
    EXPECT_FALSE(ExisteFormulario(QStringLiteral("frmVista")));
    VentanaPrueba::Instancia();
    EXPECT_TRUE(ExisteFormulario(QStringLiteral("FRMVISTA")));
    VentanaPrueba::Instancia()->Unload();
    EXPECT_FALSE(ExisteFormulario(QStringLiteral("frmvista")));
    EXPECT_EQ(VentanaPrueba::SiExiste(), nullptr);
}

TEST_F(Funciones, MuestraFormularioNeverMakesASecondWindow) {
    auto* mdi = mdiPrincipal::Instancia();
    mdi->Show();
    // `creadas` is static and outlives earlier tests, so it is reset here.
    VentanaPrueba::creadas = 0;
    MuestraFormulario(VentanaPrueba::Instancia());
    VentanaPrueba* primera = VentanaPrueba::SiExiste();
    ASSERT_NE(primera, nullptr);
    EXPECT_TRUE(primera->Mostrado());
    EXPECT_EQ(primera->Left(), 0);
    // Showing an already shown single instance loads nothing again. It keeps one subwindow at the
    // left edge and reports no error.
    MuestraFormulario(VentanaPrueba::Instancia());
    EXPECT_EQ(VentanaPrueba::SiExiste(), primera);
    EXPECT_EQ(primera->cargas, 1);
    EXPECT_EQ(VentanaPrueba::creadas, 1);
    EXPECT_EQ(mdi->Area()->subWindowList().size(), 1);
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Funciones, MuestraFormularioShowsANewDesignerAmongOthers) {
    auto* mdi = mdiPrincipal::Instancia();
    mdi->Show();
    // `Diseñador` instances are not single-instance, so each one gets its own subwindow.
    auto* d1 = new Diseñador();
    MuestraFormulario(d1);
    d1->EstableceLeft(50);
    auto* d2 = new Diseñador();
    d2->Load();  // created and loaded, never shown
    // A form that is loaded but not shown is shown and becomes the active child.
    MuestraFormulario(d2);
    EXPECT_TRUE(d2->Mostrado());
    EXPECT_EQ(mdi->Area()->subWindowList().size(), 2);
    EXPECT_EQ(mdi->HijaActiva(), d2);
    // Activating one that is shown moves every designer to the left edge.
    d1->EstableceLeft(40);
    d2->EstableceLeft(30);
    // Re-showing `d1` activates it without adding a subwindow. Both designers return to Left 0.
    MuestraFormulario(d1);
    EXPECT_EQ(mdi->HijaActiva(), d1);
    EXPECT_EQ(d1->Left(), 0);
    EXPECT_EQ(d2->Left(), 0);
    EXPECT_EQ(mdi->Area()->subWindowList().size(), 2);
}

// A null form is reported as error 91 rather than dereferenced.
TEST_F(Funciones, MuestraFormularioReportsAMissingWindow) {
    MuestraFormulario(nullptr);
    EXPECT_EQ(TextosCajas(),
              QStringList{QStringLiteral(" Error Nº:91 (Object variable or With block variable not set).")});
}

TEST_F(Funciones, EnterMovesToTheNextBoxAndTypesNothing) {
    QWidget ventana;
    auto* capa = new QVBoxLayout(&ventana);
    auto* a = new QLineEdit(&ventana);
    auto* b = new QLineEdit(&ventana);
    capa->addWidget(a);
    capa->addWidget(b);
    // Only `a` is connected, so Return in `a` moves focus to the next widget in the window.
    ConectaSalidaCampo(a);
    ventana.show();
    QApplication::setActiveWindow(&ventana);
    a->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), a);
    QKeyEvent letra(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(a, &letra);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(a, &enter);
    // Focus moves on a later event pass, so it is still on `a` until `processEvents` runs.
    EXPECT_EQ(QApplication::focusWidget(), a);  // moves after the handler returns
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), b);
    // The Return key inserts nothing into either box.
    EXPECT_EQ(a->text(), QStringLiteral("x"));
    EXPECT_EQ(b->text(), QString());
    // Key codes other than Enter pass through `SalidaCampo` unchanged.
    EXPECT_EQ(SalidaCampo(65), 65);
}

// The desktop's own question box answers its buttons' Alt keys and Escape,
// though the main window's menu bar has a title on the same letter.
TEST_F(Funciones, TheQuestionBoxAnswersItsButtonsKeys) {
    auto* m = mdiPrincipal::Instancia();
    m->Show();
    // Enabling the Consulta menu gives the menu bar a title on C, the same Alt letter as the
    // Cancel button.
    MenusPrincipales::Habilita(m->mnuConsulta, true);  // "&Consulta"
    QApplication::setActiveWindow(m);
    // With no message service installed, `MsgBox` shows a real modal `QMessageBox` instead of
    // recording it.
    servicios::Usa(static_cast<ServicioMensajes*>(nullptr));
    // Each case gives the key to press, its modifiers and the answer `MsgBox` must return.
    const struct {
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        int respuesta;
    } casos[] = {{Qt::Key_C, Qt::AltModifier, vb::vbCancel}, {Qt::Key_N, Qt::AltModifier, vb::vbNo},
                 {Qt::Key_Escape, Qt::NoModifier, vb::vbCancel}};
    for (const auto& c : casos) {
        // The zero-delay timer fires inside the modal box's event loop and presses the key on the
        // box. If the box is still open after 1000 ms, clicking Yes ends the loop, so the case
        // fails with the Yes answer instead of hanging.
        QTimer::singleShot(0, [&] {
            auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caja) return;
            caja->activateWindow();
            QCoreApplication::processEvents();
            QTest::keyClick(caja, c.tecla, c.mods);
            // A button pressed by its key is clicked a moment later.
            if (!QTest::qWaitFor([&] { return !caja->isVisible(); }, 1000)) caja->button(QMessageBox::Yes)->click();
        });
        EXPECT_EQ(MsgBox(QStringLiteral("¿Desea Guardar los cambios?"), vb::vbYesNoCancel + vb::vbQuestion, "Tolvek"),
                  c.respuesta)
            << c.tecla;
        // No popup may be left open, which shows that Alt+C did not open the menu bar's Consulta
        // menu.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    // The recorder is put back so later tests record boxes again.
    servicios::Usa(&mensajes);
}
