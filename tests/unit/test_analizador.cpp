/*
 * Tests the query analyzer window against a scripted connection that answers chosen statements and
 * records each one sent. The fixture opens that connection, scripts the query that lists the
 * databases, shows the main window and switches on the analyzer's menu item. Each test opens the
 * analyzer through that item. It then checks the database list and the Use statements the list
 * sends, which text runs, the keys, the result grid, and how script files are read and written. A
 * table of cases checks which database a batch runs in, and what the list shows after it.
 */
#include "explorer/frmanalizadorconsultas.h"

#include "app/mdiprincipal.h"
#include "common/funciones.h"
#include "common/guiones.h"
#include "platform/rejillaconsulta.h"
#include "platform/textomultilinea.h"
#include "support/entorno.h"

#include <gtest/gtest-spi.h>

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class Analizador : public PruebaTolvek {
protected:
    // The connection is opened and made the global Conexion before any answer is scripted, so the
    // window reaches this double. The list rows and BasesDatos give the same three names in the
    // same order, including "master " with its trailing blank.
    void SetUp() override {
        PruebaTolvek::SetUp();
        conexion->AbreSinMas();
        Conexion = conexion;
        // The trailing blank of "master " is deliberate. LoadingFillsTheDatabasesAndPicksMaster
        // expects the list to show it trimmed as "master", while the Use sends the catalog's own
        // name bracketed: "Use [master ]".
        conexion->Responde("Select name from master.dbo.sysdatabases order by name", {"name"},
                           {{QStringLiteral("master ")}, {QStringLiteral("Tienda")}, {QStringLiteral("Mi Base")}});
        // These are the names the scripted connection accepts in a USE. A name outside them, such
        // as "nada" in the cases below, gets error 911.
        conexion->BasesDatos = QStringList{"master ", "Tienda", "Mi Base"};
        mdiPrincipal::Instancia()->Show();
        mdiPrincipal::SiExiste()->mnuAnalizadorConsultas->setEnabled(true);  // as after a connect
    }
    // Clearing Enviadas after the window opens drops the list query and the analyzer's first Use.
    // The tests then compare only the statements they cause themselves.
    frmAnalizadorConsultas* Abre() {
        mdiPrincipal::SiExiste()->mnuAnalizadorConsultas->trigger();
        auto* a = frmAnalizadorConsultas::SiExiste();
        conexion->Enviadas.clear();
        return a;
    }
    // A file that cannot be opened reads as an empty array, so a comparison with the expected
    // bytes fails rather than throwing.
    static QByteArray Bytes(const QString& ruta) {
        QFile f(ruta);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Writes raw bytes with no text conversion, so a test controls the exact code-page bytes and
    // line ends the analyzer reads.
    static void Escribe(const QString& ruta, const QByteArray& b) {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(b);
    }
    // A fresh temporary directory for each test, removed with the fixture, so the files of one
    // test never meet another's.
    QTemporaryDir dir;
};

// The main window is made active first, so that the key typed below reaches the control that has
// the keyboard.
TEST_F(Analizador, LoadingFillsTheDatabasesAndPicksMaster) {
    QApplication::setActiveWindow(mdiPrincipal::SiExiste());
    mdiPrincipal::SiExiste()->mnuAnalizadorConsultas->trigger();
    auto* a = frmAnalizadorConsultas::SiExiste();
    ASSERT_NE(a, nullptr);
    // The first key typed is the query's, not a choice of database.
    ::Escribe(QStringLiteral("T"));
    EXPECT_EQ(a->txtSQL->Text(), QStringLiteral("T"));
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{"Select name from master.dbo.sysdatabases order by name", "Use [master ]"}));
    EXPECT_EQ(a->cboBD->count(), 3);
    EXPECT_EQ(a->cboBD->currentText(), QStringLiteral("master"));
    // Index 2 is "Mi Base", because the list keeps the order in which the rows came: master,
    // Tienda, Mi Base. Its blank makes the Use bracket the name, while "Tienda" at index 1 goes
    // out bare.
    a->cboBD->setCurrentIndex(2);
    EXPECT_EQ(conexion->Enviadas.last(), QStringLiteral("Use [Mi Base]"));
    a->cboBD->setCurrentIndex(1);
    EXPECT_EQ(conexion->Enviadas.last(), QStringLiteral("Use Tienda"));
    // Activation switches the menus.
    auto* m = mdiPrincipal::SiExiste();
    EXPECT_TRUE(mdiPrincipal::Habilitado(m->mnuConsulta));
    EXPECT_FALSE(mdiPrincipal::Habilitado(m->mnuBaseDatos));
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Analizado Consultas"));
    // With Idioma 1 the captions come out in English once PonIdioma applies them again.
    Idioma = 1;
    a->PonIdioma();
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Query Analyzer"));
    EXPECT_EQ(a->cmdEjecuta->text(), QStringLiteral("(F5) &Execute"));
}

// The failed list query leaves the list with no item and no selection. It shows one box in the
// usual " Error Nº:n (text)." form, and puts the mouse pointer back to its default shape.
TEST_F(Analizador, AFailingDatabaseListLeavesNothingSelected) {
    conexion->Falla("Select name from master.dbo.sysdatabases order by name", 4060, QStringLiteral("Cannot open"));
    auto* a = Abre();
    EXPECT_EQ(a->cboBD->count(), 0);
    EXPECT_EQ(a->cboBD->currentIndex(), -1);
    EXPECT_EQ(TextosCajas(), QStringList{QStringLiteral(" Error Nº:4060 (Cannot open).")});
    EXPECT_EQ(puntero.actual, vb::vbDefault);
}

// The editor holds each CR LF as one break, so "select 2" starts at position 9 and the text ends
// at 26. The selection is still sent with CR LF line ends.
TEST_F(Analizador, RunsTheSelectionElseTheWholeText) {
    auto* a = Abre();
    a->txtSQL->EstableceText(QStringLiteral("select 1\r\nselect 2\r\nselect 3"));
    QTextCursor c = a->txtSQL->textCursor();
    c.setPosition(9);
    c.setPosition(26, QTextCursor::KeepAnchor);  // "select 2\nselect 3"
    a->txtSQL->setTextCursor(c);
    a->cmdEjecuta->click();
    a->txtSQL->EstableceText(QStringLiteral("select 1\r\n  "));
    c = a->txtSQL->textCursor();
    c.setPosition(8);
    c.setPosition(10, QTextCursor::KeepAnchor);  // a line end and a blank: not empty once trimmed
    a->txtSQL->setTextCursor(c);
    a->cmdEjecuta->click();
    // The cursor still works on the text set two steps earlier. Positions 9 to 11 hold only its
    // two trailing blanks.
    c.setPosition(9);
    c.setPosition(11, QTextCursor::KeepAnchor);  // only blanks: the whole text runs
    a->txtSQL->setTextCursor(c);
    a->cmdEjecuta->click();
    a->txtSQL->EstableceText(QStringLiteral("   "));
    a->cmdEjecuta->click();
    a->txtSQL->EstableceText(QString());
    a->cmdEjecuta->click();
    // Only three batches are expected. A text of blanks alone, and an empty text, send nothing.
    EXPECT_EQ(conexion->Enviadas, (QStringList{"select 2\r\nselect 3", "\r\n ", "select 1\r\n  "}));
}

// F5 runs the text without being typed into it, and a plain letter is typed without running
// anything.
TEST_F(Analizador, F5RunsAndOtherKeysType) {
    auto* a = Abre();
    a->txtSQL->EstableceText(QStringLiteral("select 1"));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(a->txtSQL, &f5);
    a->txtSQL->moveCursor(QTextCursor::End);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(a->txtSQL, &x);
    EXPECT_EQ(conexion->Enviadas, QStringList{"select 1"});
    EXPECT_EQ(a->txtSQL->Text(), QStringLiteral("select 1x"));
}

TEST_F(Analizador, ResultsInTheGrid) {
    auto* a = Abre();
    // An empty column list makes the update answer without rows. The second row's null QVariant is
    // a NULL value in the nombre column.
    conexion->Responde("select * from t", QStringList{"id", "nombre"}, {{1, QStringLiteral("uno")}, {2, QVariant()}});
    conexion->Responde("update t set x=1", QStringList{});
    conexion->Falla("select * from nada", 208, QStringLiteral("Invalid object name 'nada'."));
    a->txtSQL->EstableceText("select * from t");
    a->Ejecuta();
    ASSERT_EQ(a->GridSQL->Filas(), 2);
    EXPECT_EQ(a->GridSQL->Columnas(), 2);
    EXPECT_EQ(a->GridSQL->TextoCelda(0, 1), QStringLiteral("uno"));
    EXPECT_EQ(a->GridSQL->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("nombre"));
    // Tab leaves the grid past its last cell, Shift+Tab before its first.
    QApplication::setActiveWindow(a->window());
    // Ctrl+End moves to the last cell before Tab, and Ctrl+Home to the first before Shift+Tab.
    // Each pair checks one edge of the grid.
    for (const auto& [extremo, tab] : {std::pair{Qt::Key_End, Qt::Key_Tab}, {Qt::Key_Home, Qt::Key_Backtab}}) {
        a->GridSQL->setFocus();
        ASSERT_TRUE(a->GridSQL->hasFocus());
        QTest::keyClick(a->GridSQL, extremo, Qt::ControlModifier);
        QTest::keyClick(a->GridSQL, tab, tab == Qt::Key_Tab ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_FALSE(a->GridSQL->hasFocus()) << tab;
    }
    // A refused batch keeps the old grid; the next run works.
    a->txtSQL->EstableceText("select * from nada");
    a->Ejecuta();
    EXPECT_EQ(a->GridSQL->Filas(), 2);
    EXPECT_EQ(a->txtSQL->Text(), QStringLiteral("select * from nada"));
    EXPECT_EQ(TextosCajas(), QStringList{QStringLiteral(" Error Nº:208 (Invalid object name 'nada'.).")});
    // A statement without rows clears the grid without an error.
    a->txtSQL->EstableceText("update t set x=1");
    a->Ejecuta();
    EXPECT_EQ(a->GridSQL->Filas(), 0);
    EXPECT_EQ(a->GridSQL->Columnas(), 0);
    a->txtSQL->EstableceText("select * from t");
    a->Ejecuta();
    EXPECT_EQ(a->GridSQL->Filas(), 2);
    // The 208 refusal is the only box shown during the whole test; the update and the last select
    // add none.
    EXPECT_EQ(mensajes.Cajas().size(), 1);
}

TEST_F(Analizador, ScriptFilesRoundTripInTheirCodePage) {
    const QString ruta = dir.filePath("guion.sql");
    // With a no-break space (0xA0), which must not come back as a blank.
    const QByteArray original("select 'a\xF1o' -- \xE9 \x80\xA0\r\nselect 2\r\n");
    Escribe(ruta, original);
    // Abrir_ scripts the path the open dialog returns. The Open item then loads the file into the
    // analyzer and shows it.
    archivos.Abrir_ = {ruta};
    mdiPrincipal::SiExiste()->mnuAbrir->trigger();
    auto* a = frmAnalizadorConsultas::SiExiste();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Mostrado());
    EXPECT_EQ(a->txtSQL->Text(), QStringLiteral("select 'año' -- é €\u00A0\r\nselect 2\r\n"));
    const QString copia = dir.filePath("copia.sql");
    archivos.Guardar_ = {copia};
    mdiPrincipal::SiExiste()->mnuGuardar->trigger();
    EXPECT_EQ(Bytes(copia), original);  // no line is added at the end
    // Pedidos records each dialog asked for, as its kind, the file type and its filter.
    EXPECT_EQ(archivos.Pedidos, (QStringList{"abrir sql *.sql", "guardar sql *.sql"}));
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Analizador, LinesEndedByLineFeedOnlyAndTextsWithoutEnd) {
    const QString ruta = dir.filePath("lf.sql");
    // A lone LF becomes CR LF, and a text without a final line end gets one: "a\nb\n\nc" reads as
    // "a\r\nb\r\n\r\nc\r\n".
    Escribe(ruta, "a\nb\n\nc");
    EXPECT_EQ(LeeGuion(ruta), QStringLiteral("a\r\nb\r\n\r\nc\r\n"));
    const QString salida = dir.filePath("s.sql");
    GrabaGuion(salida, QStringLiteral("x\r\ny"));
    EXPECT_EQ(Bytes(salida), QByteArray("x\r\ny\r\n"));
    // Even an empty text is saved as one line end.
    GrabaGuion(salida, QString());
    EXPECT_EQ(Bytes(salida), QByteArray("\r\n"));
    // ñ is kept as its single byte 0xF1, while π and ≠ each become one '?'.
    GrabaGuion(salida, QStringLiteral("π ≠ ñ"));  // outside the code page: "?"
    EXPECT_EQ(Bytes(salida), QByteArray("? ? \xF1\r\n"));
}

// An empty path from the open dialog and a blank path from the save dialog change nothing and show
// no box. Only the missing file (53) and the missing folder (76) are reported, and the text stays
// as it was.
TEST_F(Analizador, CancelOrAMissingFileChangesNothing) {
    auto* a = Abre();
    a->txtSQL->EstableceText(QStringLiteral("lo que había"));
    archivos.Abrir_ = {QString()};
    mdiPrincipal::SiExiste()->mnuAbrir->trigger();
    archivos.Abrir_ = {dir.filePath("no-existe.sql")};
    mdiPrincipal::SiExiste()->mnuAbrir->trigger();
    archivos.Guardar_ = {QStringLiteral("   ")};
    mdiPrincipal::SiExiste()->mnuGuardar->trigger();
    archivos.Guardar_ = {dir.filePath("no/existe/carpeta.sql")};
    mdiPrincipal::SiExiste()->mnuGuardar->trigger();
    EXPECT_EQ(a->txtSQL->Text(), QStringLiteral("lo que había"));
    EXPECT_EQ(TextosCajas(), (QStringList{" Error Nº:53 (File not found).", " Error Nº:76 (Path not found)."}));
}

// Other windows send their own USE on the one connection: each batch still
// runs in the database the analyzer's list shows, and a batch that changes the
// database moves the list, without a Use of its own. A USE that never runs (in
// a batch refused when compiled, after the statement that ended the batch, in a
// comment, a string, a name or an EXEC's text) or that fails moves nothing.
struct CasoBaseDatos {
    // The case's name. It becomes the test's suffix and is what PrintTo shows.
    const char* nombre;
    const char* otraVentana;  // sent by another window before the batch, "" for none
    int refusaMaster;         // the error of a Use of master (another window left it), 0 for none
    const char* lote;         // run with F5, then "select 2" with Execute
    int falla;                // the server's error for the batch, 0 for none
    // Every statement the connection received after the other window's statement, in order. This
    // includes any Use the analyzer sends to take its own database back.
    QStringList enviadas;
    const char* lista;        // what the list shows at the end
    QStringList cajas;        // the boxes shown
    const char* sentencia = "";  // the statement of the batch that fails, where the script names it
};
// Lets gtest print a failing case by its name instead of by the struct's bytes.
void PrintTo(const CasoBaseDatos& c, std::ostream* os) { *os << c.nombre; }

class AnalizadorBaseDatos : public Analizador, public ::testing::WithParamInterface<CasoBaseDatos> {};

TEST_P(AnalizadorBaseDatos, EachBatchRunsInTheDatabaseTheListShows) {
    const CasoBaseDatos& c = GetParam();
    const QString bases = QStringLiteral("Select name from master.dbo.sysdatabases order by name");
    // Nueva and Secreta exist for the connection, but the first list read does not show them.
    conexion->BasesDatos = QStringList{"master ", "Mi Base", "Nueva", "pubs", "Secreta", "Tienda"};
    ConexionGuion::Filas filas = {{QStringLiteral("master ")}, {QStringLiteral("Tienda")}, {QStringLiteral("Mi Base")},
                                  {QStringLiteral("pubs")}};
    conexion->Responde(bases, {"name"}, filas);
    auto* a = Abre();
    // A database made after the list was read.
    conexion->Responde(bases, {"name"}, filas << QList<QVariant>{QStringLiteral("Nueva")});
    // When the Use of master that restores the list's database fails, the analyzer sends neither
    // the batch nor "select 2". It shows one box for each attempt.
    if (c.refusaMaster) conexion->Falla("Use [master ]", c.refusaMaster, QStringLiteral("No such database."));
    if (c.falla)
        conexion->Falla(QString::fromUtf8(c.lote), c.falla, QStringLiteral("Falla."), QString::fromUtf8(c.sentencia));
    // Sent through the global connection as another window would, before Enviadas is cleared, so
    // it is not among the expected statements.
    if (*c.otraVentana) Conexion->Execute(QString::fromUtf8(c.otraVentana));
    conexion->Enviadas.clear();
    a->txtSQL->EstableceText(QString::fromUtf8(c.lote));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(a->txtSQL, &f5);
    a->txtSQL->EstableceText(QStringLiteral("select 2"));
    a->cmdEjecuta->click();
    EXPECT_EQ(conexion->Enviadas, c.enviadas);
    EXPECT_EQ(a->cboBD->currentText(), QString::fromUtf8(c.lista));
    EXPECT_EQ(TextosCajas(), c.cajas);
}

// Where more than one statement could fail and the choice moves a USE, the script names it.
TEST_F(Analizador, AScriptNamesTheFailingStatementWhereTheChoiceMovesAUse) {
    conexion->BasesDatos << QStringLiteral("pubs");
    // No failing statement is named, although the 208 could come after the USE or not. The double
    // therefore reports a nonfatal failure and throws. The global Conexion is used inside
    // EXPECT_NONFATAL_FAILURE because that macro's statement cannot refer to local variables or to
    // the fixture's members.
    conexion->Falla("set nocount on use pubs select * from nada", 208, QStringLiteral("Falla."));
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(Conexion->Execute("set nocount on use pubs select * from nada"), ErrorEjecucion),
                            "name the failing statement");
}

// Each case's nombre becomes its test name. Two cases show the timing rule. In
// AUseBeforeTheStatementThatFailed, the 208 ends the batch only after "use pubs" ran, so the list
// shows pubs. In AUseAfterAnErrorThatEndsOnlyItsStatement, 2627 ends only the insert, so the later
// USE still runs. Under XACT_ABORT the same 2627 ends the batch, and the list stays on master.
INSTANTIATE_TEST_SUITE_P(
    Casos, AnalizadorBaseDatos,
    ::testing::Values(
        CasoBaseDatos{"AnotherWindowMovedIt", "USE Tienda", 0, "delete from t", 0,
                      {"Use [master ]", "delete from t", "select 2"}, "master", {}},
        CasoBaseDatos{"NothingMovedIt", "", 0, "delete from t", 0, {"delete from t", "select 2"}, "master", {}},
        CasoBaseDatos{"TheBatchMovesIt", "", 0, "select 1 USE [Mi Base]", 0,
                      {"select 1 USE [Mi Base]", "select 2"}, "Mi Base", {}},
        CasoBaseDatos{"TheBatchMovesItToADatabaseMadeSince", "", 0, "use Nueva", 0,
                      {"use Nueva", "Select name from master.dbo.sysdatabases order by name", "select 2"}, "Nueva", {}},
        CasoBaseDatos{"TheListsDatabaseIsRefused", "use Tienda", 911, "delete from t", 0,
                      {"Use [master ]", "Use [master ]"}, "master",
                      {" Error Nº:911 (No such database.).", " Error Nº:911 (No such database.)."}},
        CasoBaseDatos{"ABatchRefusedWhenParsed", "", 0, "use pubs selec 1", 170,
                      {"use pubs selec 1", "select 2"}, "master", {" Error Nº:170 (Falla.)."}},
        CasoBaseDatos{"AUseAfterTheStatementThatFailed", "", 0, "select convert(int,'x') use pubs", 245,
                      {"select convert(int,'x') use pubs", "select 2"}, "master", {" Error Nº:245 (Falla.)."}},
        CasoBaseDatos{"AUseBeforeTheStatementThatFailed", "", 0, "use pubs select * from nada", 208,
                      {"use pubs select * from nada", "select 2"}, "pubs", {" Error Nº:208 (Falla.)."}},
        CasoBaseDatos{"AUseInACommentAStringOrAName", "", 0,
                      "-- use pubs\r\n/* use pubs */ select 'use pubs' as [use pubs]", 0,
                      {"-- use pubs\r\n/* use pubs */ select 'use pubs' as [use pubs]", "select 2"}, "master", {}},
        CasoBaseDatos{"AUseInAnExecsText", "", 0, "exec('use pubs') exec sp_executesql N'use pubs'", 0,
                      {"exec('use pubs') exec sp_executesql N'use pubs'", "select 2"}, "master", {}},
        CasoBaseDatos{"TheCatalogsOwnName", "", 0, "use \"TIENDA\"", 0, {"use \"TIENDA\"", "select 2"}, "Tienda",
                      {}},
        CasoBaseDatos{"ADatabaseThatDoesNotExist", "", 0, "use nada", 0, {"use nada", "select 2"}, "master",
                      {" Error Nº:911 (Could not locate entry in sysdatabases for database 'nada'. No entry found with "
                       "that name. Make sure that the name is entered correctly.)."}},
        CasoBaseDatos{"TheListsDatabaseCannotBeEntered", "use Tienda", 916, "delete from t", 0,
                      {"Use [master ]", "Use [master ]"}, "master",
                      {" Error Nº:916 (No such database.).", " Error Nº:916 (No such database.)."}},
        CasoBaseDatos{"ABatchRefusedWhenCompiled", "", 0, "use pubs select @x", 137,
                      {"use pubs select @x", "select 2"}, "master", {" Error Nº:137 (Falla.)."}},
        CasoBaseDatos{"AUseAfterAFailingSet", "", 0, "declare @n int set @n = convert(int, 'x') use pubs", 245,
                      {"declare @n int set @n = convert(int, 'x') use pubs", "select 2"}, "master",
                      {" Error Nº:245 (Falla.)."}},
        CasoBaseDatos{"AUseAfterAnErrorThatEndsOnlyItsStatement", "", 0, "insert into t values (1) use pubs", 2627,
                      {"insert into t values (1) use pubs", "select 2"}, "pubs", {" Error Nº:2627 (Falla.)."}},
        CasoBaseDatos{"AnExecUsingADatabaseThatDoesNotExist", "", 0, "exec('use nada')", 0,
                      {"exec('use nada')", "select 2"}, "master",
                      {" Error Nº:911 (Could not locate entry in sysdatabases for database 'nada'. No entry found with "
                       "that name. Make sure that the name is entered correctly.)."}},
        CasoBaseDatos{"AUseInAProceduresBody", "", 0, "create procedure p as use pubs", 0,
                      {"create procedure p as use pubs", "select 2"}, "master",
                      {" Error Nº:154 (a USE database statement is not allowed in a procedure or trigger.)."}},
        CasoBaseDatos{"AUseThatFailsAmongOthers", "", 0, "use Secreta select 1", 916,
                      {"use Secreta select 1", "select 2"}, "master", {" Error Nº:916 (Falla.)."}},
        CasoBaseDatos{"TheNamedStatementFailsAfterAUse", "", 0, "set nocount on use pubs select * from nada", 208,
                      {"set nocount on use pubs select * from nada", "select 2"}, "pubs", {" Error Nº:208 (Falla.)."},
                      "nada"},
        CasoBaseDatos{"TheNamedStatementAfterRows", "", 0, "select 1 use pubs select * from nada", 208,
                      {"select 1 use pubs select * from nada", "select 2"}, "pubs", {" Error Nº:208 (Falla.)."}, "nada"},
        CasoBaseDatos{"AnExecsTextFailsToCompile", "", 0, "use pubs exec('selec 1')", 170,
                      {"use pubs exec('selec 1')", "select 2"}, "pubs", {" Error Nº:170 (Falla.)."}, "selec 1"},
        CasoBaseDatos{"AnErrorUnderXactAbortEndsTheBatch", "", 0, "set xact_abort on insert into t values (1) use pubs",
                      2627, {"set xact_abort on insert into t values (1) use pubs", "select 2"}, "master",
                      {" Error Nº:2627 (Falla.)."}}),
    [](const ::testing::TestParamInfo<CasoBaseDatos>& i) { return std::string(i.param.nombre); });
