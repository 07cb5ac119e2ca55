// The explorer over the program's real path (ODBC, FreeTDS, TDS) against the
// scripted server: connect, open the explorer, list a database's tables,
// drop one and see the list refreshed.
#include "app/frmconectar.h"
#include "app/mdiprincipal.h"
#include "common/funciones.h"
#include "explorer/frmadministrador.h"
#include "explorer/frmanalizadorconsultas.h"
#include "platform/arbolnodos.h"
#include "platform/listaelementos.h"
#include "platform/textomultilinea.h"
#include "platform/odbc.h"
#include "support/extremo.h"
#include "tdsserver/tdsserver.h"
#include "tdsserver/tdssql.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

using tdstest::Column;
using tdstest::Reply;
using tdstest::Type;

namespace {

// The exact text the explorer sends to list databases; replies are registered against it, so the
// program's query has to carry this text.
const std::string kBases = "Select name from master.dbo.sysdatabases order by name";
// The table listing for Tienda, covering user (U) and system (S) objects. It serves as the key of
// the scripted reply and also as the statement the first test expects to be sent again after the
// drop.
const std::string kTablas =
    "Select t.name as tabla,t.xtype as tipo,u.name as usuario,t.crdate as fecha  from Tienda..sysobjects t,"
    "Tienda..sysusers u where (t.xtype = 'U'or t.xtype = 'S') and u.uid = t.uid order by t.name";

// sysobjects: name and xtype (char(2), padded by the server) of each
// object, its owner's name and crdate; none of them nullable.
Reply Tablas(std::vector<tdstest::Row> filas) {
    // The column names repeat the aliases of kTablas (tabla, tipo, usuario, fecha), the names
    // under which the explorer reads the rows.
    return Reply::rows({{"tabla", Type::NVarChar, 128, 0, 0, false},
                        {"tipo", Type::Char, 2, 0, 0, false},
                        {"usuario", Type::NVarChar, 128, 0, 0, false},
                        {"fecha", Type::DateTime, 0, 0, 0, false}},
                       std::move(filas));
}

// Sends a press and then a release at p, in viewport coordinates, to the view's viewport, so the
// view reacts as it would to a real click. The press carries b as both the button and the held
// buttons, and the release leaves no button held. sendEvent delivers them at once, so the test can
// check the result on the next line.
void Raton(QAbstractItemView* v, const QPoint& p, Qt::MouseButton b) {
    const QPoint g = v->viewport()->mapToGlobal(p);
    QMouseEvent pulsa(QEvent::MouseButtonPress, p, g, b, b, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &pulsa);
    QMouseEvent suelta(QEvent::MouseButtonRelease, p, g, b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &suelta);
}

}  // namespace

// Adds nothing of its own: servidor, menus, mensajes, ConectaYExplora and TextosCajas all come
// from PruebaExtremo.
class ExploradorExtremo : public PruebaExtremo {};

TEST_F(ExploradorExtremo, ListsTheTablesDropsOneAndListsThemAgain) {
    servidor.on(kBases, Reply::rows({{"name", Type::NVarChar, 128}}, {{"master"}, {"Tienda"}}));
    // Two user tables and one system table. Ventas belongs to juan, so dropping it needs the
    // owner's name in front of the table's.
    servidor.on(kTablas, Tablas({{"Clientes", "U", "dbo", "2004-03-09 11:42:05"},
                                 {"sysobjects", "S", "dbo", "2000-08-06 01:29:12"},
                                 {"Ventas", "U", "juan", "2004-03-10 09:00:00"}}));
    auto* f = ConectaYExplora();
    ASSERT_NE(f, nullptr);
    // The databases come back sorted by name, so master's database node and its tables node come
    // before any of Tienda's.
    EXPECT_EQ(f->trvBD->Nodes().Claves().mid(0, 4), (QStringList{"S", "B", "BDmaster", "DTmaster"}));
    // Tienda's node is expanded so that its tables node is shown and has a rectangle to click.
    f->trvBD->Nodes().Item("BDTienda").Expanded(true);
    QTreeWidgetItem* tablas = f->trvBD->Nodes().Item("DTTienda").Elemento();
    Raton(f->trvBD, f->trvBD->visualItemRect(tablas).center(), Qt::LeftButton);
    ASSERT_EQ(f->ltvTablas->ListItems().Count(), 3);
    // Item counts from 1, so Item(3) is the third row, Ventas, and its key is T2.
    EXPECT_EQ(f->ltvTablas->ListItems().Item(3).Key(), QStringLiteral("T2"));
    // The second row is sysobjects, whose xtype S shows as "Sistema" in the row's third column.
    EXPECT_EQ(f->ltvTablas->ListItems().Item(2).SubItems(2), QStringLiteral("Sistema"));
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Tablas 3 elementos"));

    // Juan's Ventas, from the list's pop-up menu; the server then has two tables.
    servidor.on(kTablas, Tablas({{"Clientes", "U", "dbo", "2004-03-09 11:42:05"},
                                 {"sysobjects", "S", "dbo", "2000-08-06 01:29:12"}}));
    // Registering kTablas again above changes what the relisting returns. The drop names the
    // owner, as in juan.Ventas.
    servidor.on("DROP TABLE juan.Ventas", Reply());
    // Makes the list's pop-up menu pick mnuEliminar by itself when it opens.
    menus.Elegir = QStringList{"mnuEliminar"};
    // The model's rows count from 0, so row 2 is Ventas.
    const QModelIndex ventas = f->ltvTablas->model()->index(2, 0);
    Raton(f->ltvTablas, f->ltvTablas->visualRect(ventas).center(), Qt::RightButton);
    // No box may appear, neither a question nor an error; on failure the texts of any boxes are
    // printed.
    EXPECT_TRUE(mensajes.Cajas().isEmpty()) << TextosCajas().join("|").toStdString();
    const auto lotes = servidor.statements();
    ASSERT_GE(lotes.size(), 3u);
    // Only the last three statements are checked: the explorer's own use of Tienda, the drop, then
    // the relisting with the same query as before.
    EXPECT_EQ(std::vector<std::string>(lotes.end() - 3, lotes.end()),
              (std::vector<std::string>{"use Tienda", "DROP TABLE juan.Ventas", kTablas}));
    EXPECT_EQ(servidor.currentDatabase(), "Tienda");
    EXPECT_EQ(f->ltvTablas->ListItems().Count(), 2);
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Tablas 2 elementos"));
}

// The explorer's Delete sends its own USE on the one connection: the query
// analyzer's next batch still runs in the database its list shows, and a
// batch that changes the database, even one that fails after it, moves the
// list; a USE that never runs (a batch refused when parsed, the rest of one
// an error ended, a comment, a string, the text of an EXEC) does not. A listed
// database the login cannot enter refuses each batch at its Use.
TEST_F(ExploradorExtremo, TheAnalyzerRunsEachBatchInTheDatabaseItsListShows) {
    // Four databases are listed, and Secreta refuses this login with error 916 at its Use.
    servidor.on(kBases, Reply::rows({{"name", Type::NVarChar, 128}}, {{"master"}, {"pubs"}, {"Secreta"}, {"Tienda"}}));
    servidor.on("Use Secreta", Reply::error(916, "Server user 'sa' is not a valid user in database 'Secreta'.", 14));
    servidor.on(kTablas, Tablas({{"Ventas", "U", "juan", "2004-03-10 09:00:00"}}));
    servidor.on("DROP TABLE juan.Ventas", Reply());
    // Accepts the batch whether or not it is preceded by use Tienda.
    servidor.on(std::regex("(use Tienda )?select \\* from Clientes"), Reply::rows({{"n", Type::Int}}, {{1}}));
    servidor.on(std::regex("use (master|pubs) select \\* from nada"), Reply::error(208, "Invalid object name 'nada'."));
    servidor.on("use pubs selec 1", Reply::error(170, "Line 1: Incorrect syntax near 'selec'.", 15));
    servidor.on("select convert(int,'x') use pubs",
                Reply::error(245, "Syntax error converting the varchar value 'x'."));
    servidor.on("select 'use pubs' -- use pubs", Reply::rows({{"", Type::VarChar, 8}}, {{"use pubs"}}));
    servidor.on("exec('use pubs')", Reply());
    servidor.on("use TIENDA", Reply());
    // raisedBy ties the error to the insert, which comes before the USE; the matching case still
    // expects the list to move to pubs.
    servidor.on("insert into t values (1) use pubs", Reply::error(2627, "Duplicate.").raisedBy("insert"));
    auto* f = ConectaYExplora();
    ASSERT_NE(f, nullptr);
    // Opens the query analyzer from the main window's menu.
    mdiPrincipal::SiExiste()->mnuAnalizadorConsultas->trigger();
    auto* a = frmAnalizadorConsultas::SiExiste();
    ASSERT_NE(a, nullptr);
    f->trvBD->Nodes().Item("BDTienda").Expanded(true);
    QTreeWidgetItem* tablas = f->trvBD->Nodes().Item("DTTienda").Elemento();
    f->Activa();  // as a click in it does: Delete drops only from the explorer in front
    Raton(f->trvBD, f->trvBD->visualItemRect(tablas).center(), Qt::LeftButton);
    menus.Elegir = QStringList{"mnuEliminar"};
    // The drop runs in Tienda, which moves the shared connection there. The analyzer's list stays
    // on its own database, so its next batch has to go back to that database first.
    Raton(f->ltvTablas, f->ltvTablas->visualRect(f->ltvTablas->model()->index(0, 0)).center(), Qt::RightButton);
    ASSERT_EQ(servidor.currentDatabase(), "Tienda");
    // One batch typed into the analyzer, the statements the server must receive for it in order,
    // and the database both the analyzer's list and the server must show afterwards.
    struct Caso {
        const char* lote;
        std::vector<std::string> enviadas;
        const char* lista;
    } casos[] = {
        {"select * from Clientes", {"Use master", "select * from Clientes"}, "master"},
        {"use Tienda select * from Clientes", {"use Tienda select * from Clientes"}, "Tienda"},
        {"select * from Clientes", {"select * from Clientes"}, "Tienda"},
        {"use master select * from nada", {"use master select * from nada"}, "master"},
        {"use pubs selec 1", {"use pubs selec 1"}, "master"},
        {"select convert(int,'x') use pubs", {"select convert(int,'x') use pubs"}, "master"},
        {"select 'use pubs' -- use pubs", {"select 'use pubs' -- use pubs"}, "master"},
        {"exec('use pubs')", {"exec('use pubs')"}, "master"},
        {"use pubs select * from nada", {"use pubs select * from nada"}, "pubs"},
        {"insert into t values (1) use pubs", {"insert into t values (1) use pubs"}, "pubs"},
        {"use TIENDA", {"use TIENDA"}, "Tienda"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lote);
        // Clears the server's record so that each case's statements stand alone.
        servidor.clearRecord();
        a->txtSQL->EstableceText(QString::fromUtf8(c.lote));
        // F5 in the text box runs the batch.
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(a->txtSQL, &f5);
        EXPECT_EQ(servidor.statements(), c.enviadas);
        EXPECT_EQ(a->cboBD->currentText(), QString::fromUtf8(c.lista));
        EXPECT_EQ(servidor.currentDatabase(), c.lista);
    }
    servidor.clearRecord();
    // Choosing Secreta already sends one Use; each of the two F5 presses below sends it again,
    // which gives the three expected statements.
    a->cboBD->setCurrentIndex(a->cboBD->findText(QStringLiteral("Secreta")));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(a->txtSQL, &f5);
    QApplication::sendEvent(a->txtSQL, &f5);
    EXPECT_EQ(servidor.statements(), (std::vector<std::string>(3, "Use Secreta")));
    // Each Use is refused, so the server stays in the database the last case left it in.
    EXPECT_EQ(servidor.currentDatabase(), "Tienda");
    const QString secreta = QStringLiteral(" Error Nº:916 (Server user 'sa' is not a valid user in database 'Secreta'.).");
    // The boxes gather over the whole test: one for each failing case, in order, then one for each
    // refused Use of Secreta.
    EXPECT_EQ(TextosCajas(), (QStringList{" Error Nº:208 (Invalid object name 'nada'.).",
                                          " Error Nº:170 (Line 1: Incorrect syntax near 'selec'.).",
                                          " Error Nº:245 (Syntax error converting the varchar value 'x'.).",
                                          " Error Nº:208 (Invalid object name 'nada'.).", " Error Nº:2627 (Duplicate.).",
                                          secreta, secreta, secreta}));
}

// A catalog query that fails among its rows, as when the server cannot go on
// with a scan: each list of the explorer reports the failure instead of
// showing the rows that came before it as if they were all.
TEST_F(ExploradorExtremo, AListWhoseQueryFailsAmongItsRowsShowsTheFailure) {
    // The same four columns as Tablas builds, here declared once so they can be reused by several
    // cases.
    const std::vector<Column> objetos = {{"tabla", Type::NVarChar, 128, 0, 0, false},
                                         {"tipo", Type::Char, 2, 0, 0, false},
                                         {"usuario", Type::NVarChar, 128, 0, 0, false},
                                         {"fecha", Type::DateTime, 0, 0, 0, false}};
    const std::vector<tdstest::Row> filasObjetos = {{"a", "U", "dbo", "2004-03-09 11:42:05"},
                                                   {"b", "U", "dbo", "2004-03-09 11:42:05"},
                                                   {"c", "U", "dbo", "2004-03-09 11:42:05"}};
    // The views query answers with an integer column named categoria in the second place, where
    // the objects query has tipo.
    const std::vector<Column> vistas = {{"tabla", Type::NVarChar, 128, 0, 0, false},
                                        {"categoria", Type::Int, 0, 0, 0, false},
                                        {"usuario", Type::NVarChar, 128, 0, 0, false},
                                        {"fecha", Type::DateTime, 0, 0, 0, false}};
    const std::vector<tdstest::Row> filasVistas = {{"v1", 0, "dbo", "2004-03-09 11:42:05"},
                                                  {"v2", 0, "dbo", "2004-03-09 11:42:05"},
                                                  {"v3", 2, "dbo", "2004-03-09 11:42:05"}};
    const std::vector<Column> usuarios = {{"nombre", Type::NVarChar, 128, 0, 0, false},
                                          {"login", Type::NVarChar, 128}};
    const std::vector<tdstest::Row> filasUsuarios = {{"dbo", "sa"}, {"juan", "juan"}, {"ana", "ana"}};
    // sp_helplogins: the logins with their SIDs.
    const std::vector<Column> logins = {{"LoginName", Type::NVarChar, 128, 0, 0, false},
                                        {"SID", Type::VarBinary, 85},
                                        {"DefDBName", Type::NVarChar, 128},
                                        {"DefLangName", Type::NVarChar, 128},
                                        {"AUser", Type::Char, 5},
                                        {"ARemote", Type::Char, 7}};
    const std::vector<tdstest::Row> filasLogins = {{"sa", std::string("\x01", 1), "master", "us_english", "yes", "no"},
                                                  {"juan", std::string(16, '\x07'), "Tienda", "Español", "yes", "no"},
                                                  {"ana", std::string(16, '\x09'), "Tienda", "Español", "yes", "no"}};
    struct Caso {
        const char* nodo;
        std::regex consulta;
        const std::vector<Column>& columnas;
        const std::vector<tdstest::Row>& filas;
    };
    // Each case pairs a tree node's key with a regex that the node's query must match once
    // normalized, and with the columns and rows its reply carries.
    const std::vector<Caso> casos = {
        {"DTTienda", std::regex(R"(.*from Tienda\.\.sysobjects .*t\.xtype = 'U'.*)"), objetos, filasObjetos},
        {"DVTienda", std::regex(R"(.*from Tienda\.\.sysobjects .*t\.xtype = 'V'.*)"), vistas, filasVistas},
        {"DPTienda", std::regex(R"(.*from Tienda\.\.sysobjects .*t\.xtype = 'P'.*)"), objetos, filasObjetos},
        {"DUTienda", std::regex(R"(.*From Tienda\.\.sysusers usu ?,master\.dbo\.syslogins lo.*)"), usuarios,
         filasUsuarios},
        {"DI", std::regex("sp_helplogins"), logins, filasLogins},
    };
    const std::string texto = "Could not continue scan with NOLOCK due to data movement.";
    servidor.on(kBases, Reply::rows({{"name", Type::NVarChar, 128, 0, 0, false}}, {{"master"}, {"Tienda"}}));
    for (const Caso& caso : casos)
        servidor.on(caso.consulta, Reply::rows(caso.columnas, caso.filas).errorAfterRow(2, 601, texto, 12));
    auto* f = ConectaYExplora();
    ASSERT_NE(f, nullptr);
    f->trvBD->Nodes().Item("BDTienda").Expanded(true);

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nodo);
        // The count taken before the click lets the test require that the click sent at least one
        // new statement.
        const auto antes = servidor.statements().size();
        QTreeWidgetItem* nodo = f->trvBD->Nodes().Item(caso.nodo).Elemento();
        Raton(f->trvBD, f->trvBD->visualItemRect(nodo).center(), Qt::LeftButton);
        const auto lotes = servidor.statements();
        ASSERT_GT(lotes.size(), antes);
        // The statement sent last, once normalized, must be the query of this node.
        EXPECT_TRUE(std::regex_match(tdstest::sql::normalize(lotes.back()), caso.consulta)) << lotes.back();
        const QStringList cajas = TextosCajas();
        // Exactly one box for each node, and it has to carry the server's message text.
        EXPECT_EQ(cajas.size(), 1) << cajas.join("|").toStdString();
        EXPECT_TRUE(cajas.join("|").contains(QString::fromStdString(texto))) << cajas.join("|").toStdString();
        // The list ends up empty rather than holding the rows that arrived before the error.
        EXPECT_EQ(f->ltvTablas->ListItems().Count(), 0);
        // Clears the boxes so that the next node's single box is counted on its own.
        mensajes.Cajas().clear();
    }
}
