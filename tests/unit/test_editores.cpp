/*
 * Tests for the view and procedure editors and for View rows, driven through a scripted connection
 * that records every statement sent in Enviadas and answers or fails the statements registered
 * with Responde and Falla. Each editor test loads a stored definition through the syscomments
 * query that Cargador rebuilds, edits txtSQL and clicks OK or Cancel. It then compares the exact
 * sequence sent: USE, BeginTrans, DROP, CREATE, then Commit or Rollback, followed by a re-list.
 * VerRegistros opens an explorer on Tienda's tables folder and checks that the analyzer sends a
 * Use of the database before the selected table's select. Error boxes are compared as " Error Nº:n
 * (text)." through TextosCajas.
 */
#include "explorer/frmprocedimiento.h"
#include "explorer/frmvista.h"

#include "explorer/disenos.h"

#include "common/funciones.h"
#include "explorer/frmanalizadorconsultas.h"
#include "platform/rejillaconsulta.h"
#include "platform/textomultilinea.h"
#include "support/explorador_prueba.h"

#include <QComboBox>
#include <QPushButton>

namespace {
// Rebuilds the exact loader query an editor sends, so a test can register its answer or failure
// and compare Enviadas with it. prefijo is the database prefix as the editor forms it ("Tienda..",
// "[Mi Tienda].."), and tipo is the sysobjects type letter ('V' for the view tests, 'P' for the
// procedure one). literal is pasted as given, so a caller passes "O''Hara" to match a name that
// holds an apostrophe.
QString Cargador(const QString& prefijo, char tipo, const QString& literal) {
    // The order by com.colid is what keeps a definition split over several syscomments rows in its
    // stored order.
    return "Select obj.name,com.text  from " + prefijo + "sysobjects obj, " + prefijo +
           "syscomments com where obj.type = '" + QChar(tipo) + "' and name='" + literal +
           "' and com.id=obj.id order by name, com.colid";
}
}  // namespace

// Fixture for the two editors; each test shows a form, so the form singletons are reached again
// through SiExiste.
class Editores : public PruebaExplorador {
protected:
    // The view editor on a stored view of Tienda, as Design opens it.
    frmVista* VistaCargada(const QStringList& trozos = {"CREATE VIEW Ventas2003 AS ", "select * from Ventas"}) {
        // One row per piece, all named Ventas2003, so the loader sees the definition split across
        // rows as the server stores a long text.
        ConexionGuion::Filas filas;
        for (const auto& t : trozos) filas.append({QStringLiteral("Ventas2003"), t});
        // Registered before the form opens, so the capture below finds its answer rather than an
        // empty result.
        conexion->Responde(Cargador("Tienda..", 'V', "Ventas2003"), QStringList{"name", "text"}, filas);
        // The editor takes its database from NombreNodo; this is the database its OK later USEs.
        NombreNodo = QStringLiteral("Tienda");
        MuestraFormulario(frmVista::Instancia());
        frmVista::SiExiste()->CapturaVistas_SQL(QStringLiteral("Ventas2003"));
        // Only what the test itself triggers is compared afterwards, so the loader's own query is
        // forgotten here.
        conexion->Enviadas.clear();
        return frmVista::SiExiste();
    }
};

// A fresh view editor holds the CREATE VIEW template and has no original name, so OK has nothing
// to drop.
TEST_F(Editores, ANewViewStartsFromTheTemplate) {
    NombreNodo = QStringLiteral("Tienda");
    MuestraFormulario(frmVista::Instancia());
    auto* v = frmVista::SiExiste();
    EXPECT_EQ(v->txtSQL->Text(), QStringLiteral("CREATE VIEW [NOMBRE_VISTA] AS "));
    EXPECT_EQ(v->NombreOriginal, QString());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Vista"));
    EXPECT_EQ(v->cmdAceptar->text(), QStringLiteral("Aceptar"));
    // Idioma 1 is English here; PonIdioma rewrites the caption and buttons in place on the open
    // window.
    Idioma = 1;
    v->PonIdioma();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("View"));
    EXPECT_EQ(v->cmdCancelar->text(), QStringLiteral("Cancel"));
    // OK without editing: the server refuses the template; nothing else goes.
    conexion->Falla("CREATE VIEW [NOMBRE_VISTA] AS ", 156, QStringLiteral("Incorrect syntax near the keyword 'AS'."));
    v->cmdAceptar->click();
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{"USE Tienda", "<BeginTrans>", "CREATE VIEW [NOMBRE_VISTA] AS ", "<RollbackTrans>"}));
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:156 (Incorrect syntax near the keyword 'AS'.)."});
    EXPECT_EQ(frmVista::SiExiste(), v);  // still open with the user's text
}

TEST_F(Editores, TheLoaderJoinsThePiecesInTheirOrder) {
    // Three pieces carrying their own spaces: they must be joined with nothing in between to give
    // the one-line text below.
    auto* v = VistaCargada({"CREATE VIEW Ventas2003 AS select a,", " b, c from Ventas", " where año = 2003"});
    EXPECT_EQ(v->txtSQL->Text(), QStringLiteral("CREATE VIEW Ventas2003 AS select a, b, c from Ventas where año = 2003"));
    EXPECT_EQ(v->NombreOriginal, QStringLiteral("Ventas2003"));
    // Loading sets the shared PrefijoBD from NombreNodo ("Tienda" gives "Tienda..").
    EXPECT_EQ(PrefijoBD, QStringLiteral("Tienda.."));
    // Quoted names in the loader.
    NombreNodo = QStringLiteral("Mi Tienda");
    // A database name with a space is bracketed in the prefix, and the apostrophe in the object
    // name is doubled in the literal.
    v->CapturaVistas_SQL(QStringLiteral("O'Hara"));
    EXPECT_EQ(conexion->Enviadas.last(), Cargador("[Mi Tienda]..", 'V', "O''Hara"));
}

TEST_F(Editores, OkReplacesTheViewInOneTransactionAndRelists) {
    auto* v = VistaCargada();
    // The answer for the re-list that follows a commit: one dbo view, which becomes the explorer's
    // single list item.
    conexion->Responde(SqlVistas("Tienda.."), QStringList{"tabla", "categoria", "usuario", "fecha"},
                       {{QStringLiteral("Ventas2003"), 0, QStringLiteral("dbo"), kFecha}});
    v->txtSQL->EstableceText(QStringLiteral("CREATE VIEW Ventas2003 AS select 1 as uno"));
    v->cmdAceptar->click();
    // The explorer was not open: it is loaded (its tree first), then re-lists.
    EXPECT_EQ(conexion->Enviadas.mid(0, 5),
              (QStringList{"USE Tienda", "<BeginTrans>", "DROP VIEW Ventas2003",
                           "CREATE VIEW Ventas2003 AS select 1 as uno", "<CommitTrans>"}));
    // The re-list comes last, after the explorer's own load has built its tree.
    EXPECT_EQ(conexion->Enviadas.last(), SqlVistas("Tienda.."));
    EXPECT_EQ(frmVista::SiExiste(), nullptr);
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
    ASSERT_NE(frmAdministrador::SiExiste(), nullptr);
    EXPECT_EQ(frmAdministrador::SiExiste()->ltvTablas->ListItems().Count(), 1);
}

TEST_F(Editores, ARefusedDefinitionKeepsTheOldObjectAndARetryWorks) {
    auto* v = VistaCargada();
    v->txtSQL->EstableceText(QStringLiteral("CREATE VIEW Ventas2003 AS selec 1"));
    conexion->Falla("CREATE VIEW Ventas2003 AS selec 1", 102, QStringLiteral("Incorrect syntax near 'selec'."));
    v->cmdAceptar->click();
    // The DROP was inside the rolled-back transaction, so the stored view survives and the editor
    // stays open with the same original name for a retry.
    EXPECT_EQ(conexion->Enviadas, (QStringList{"USE Tienda", "<BeginTrans>", "DROP VIEW Ventas2003",
                                               "CREATE VIEW Ventas2003 AS selec 1", "<RollbackTrans>"}));
    EXPECT_EQ(frmVista::SiExiste(), v);
    EXPECT_EQ(v->NombreOriginal, QStringLiteral("Ventas2003"));
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:102 (Incorrect syntax near 'selec'.)."});
    // Forgets the failed attempt so that the retry's sequence is compared on its own.
    conexion->Enviadas.clear();
    v->txtSQL->EstableceText(QStringLiteral("CREATE VIEW Ventas2003 AS select 1"));
    v->cmdAceptar->click();
    EXPECT_EQ(conexion->Enviadas.mid(0, 5), (QStringList{"USE Tienda", "<BeginTrans>", "DROP VIEW Ventas2003",
                                                         "CREATE VIEW Ventas2003 AS select 1", "<CommitTrans>"}));
    EXPECT_EQ(frmVista::SiExiste(), nullptr);
}

TEST_F(Editores, TheEditorKeepsItsOwnDatabase) {
    auto* v = VistaCargada();
    // A change of NombreNodo after loading must not move the editor: OK still USEs the database it
    // loaded from.
    NombreNodo = QStringLiteral("Otra");  // another command ran meanwhile
    v->cmdAceptar->click();
    ASSERT_FALSE(conexion->Enviadas.isEmpty());
    EXPECT_EQ(conexion->Enviadas.first(), QStringLiteral("USE Tienda"));
}

TEST_F(Editores, ALoaderThatFindsNothingLeavesNoOldName) {
    auto* v = VistaCargada();
    // Registered with no rows: the loader finds nothing.
    conexion->Responde(Cargador("Tienda..", 'V', "Borrada"), QStringList{"name", "text"});
    v->CapturaVistas_SQL(QStringLiteral("Borrada"));
    // Finding nothing clears the original name and the text, so a later OK would not DROP an
    // object that is not there.
    EXPECT_EQ(v->NombreOriginal, QString());
    EXPECT_EQ(v->txtSQL->Text(), QString());
    conexion->Enviadas.clear();
    v->cmdAceptar->click();  // an empty text sends nothing
    EXPECT_TRUE(conexion->Enviadas.isEmpty());
    // A loader whose query fails keeps what the window had.
    v->txtSQL->EstableceText(QStringLiteral("CREATE VIEW x AS select 1"));
    // A failing loader is reported in a box and leaves both the text and the original name as they
    // were.
    conexion->Falla(Cargador("Tienda..", 'V', "Mala"), 208, QStringLiteral("Invalid object name."));
    v->CapturaVistas_SQL(QStringLiteral("Mala"));
    EXPECT_EQ(v->txtSQL->Text(), QStringLiteral("CREATE VIEW x AS select 1"));
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:208 (Invalid object name.)."});
}

TEST_F(Editores, TheProcedureTwin) {
    NombreNodo = QStringLiteral("Tienda");
    // Procedures are loaded with type 'P' from the same query shape; the two rows join as the view
    // pieces do.
    conexion->Responde(Cargador("Tienda..", 'P', "Alta"), QStringList{"name", "text"},
                       {{QStringLiteral("Alta"), QStringLiteral("CREATE PROCEDURE Alta AS ")},
                        {QStringLiteral("Alta"), QStringLiteral("select 1")}});
    // Showing the form alone does not load anything: the text is the procedure template until
    // CapturaProcedimiento_SQL runs.
    MuestraFormulario(frmProcedimiento::Instancia());
    auto* p = frmProcedimiento::SiExiste();
    EXPECT_EQ(p->txtSQL->Text(), QStringLiteral("CREATE PROCEDURE [NOMBRE_PROCEDIMIENTO] AS "));
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Procedimiento Almacenado"));
    p->CapturaProcedimiento_SQL(QStringLiteral("Alta"));
    EXPECT_EQ(p->txtSQL->Text(), QStringLiteral("CREATE PROCEDURE Alta AS select 1"));
    conexion->Enviadas.clear();
    p->txtSQL->EstableceText(QStringLiteral("CREATE PROCEDURE Alta AS select 2"));
    p->cmdAceptar->click();
    // Same transaction shape as the view editor, with DROP PROCEDURE, and a re-list through
    // SqlProcedimientos.
    EXPECT_EQ(conexion->Enviadas.mid(0, 5),
              (QStringList{"USE Tienda", "<BeginTrans>", "DROP PROCEDURE Alta", "CREATE PROCEDURE Alta AS select 2",
                           "<CommitTrans>"}));
    EXPECT_EQ(conexion->Enviadas.last(), SqlProcedimientos("Tienda.."));
    EXPECT_EQ(frmProcedimiento::SiExiste(), nullptr);
    Idioma = 1;
    // The closed editor is opened again to check its English caption.
    MuestraFormulario(frmProcedimiento::Instancia());
    frmProcedimiento::SiExiste()->PonIdioma();
    EXPECT_EQ(frmProcedimiento::SiExiste()->windowTitle(), QStringLiteral("Stored Procedure"));
}

TEST_F(Editores, CancelSendsNothing) {
    // By a click, and by Enter on the button that has the keyboard.
    for (const bool enter : {false, true}) {
        // Each pass loads a new editor, because the previous pass closed it.
        auto* v = VistaCargada();
        // Enter is typed on the Cancel button itself; it must close the window as a click does and
        // send nothing.
        if (enter) QTest::keyClick(v->cmdCancelar, Qt::Key_Return);
        else v->cmdCancelar->click();
        EXPECT_TRUE(conexion->Enviadas.isEmpty());
        EXPECT_EQ(frmVista::SiExiste(), nullptr) << enter;
    }
}

// Explorer fixture listing three tables named Ventas that belong to dbo, juan and user, so View
// rows must qualify the owner.
class VerRegistros : public PruebaExplorador {
protected:
    void SetUp() override {
        PruebaExplorador::SetUp();
        // Rows are name, type, owner and date, in the column order of the tables listing.
        ConexionGuion::Filas filas = {{QStringLiteral("Ventas"), QStringLiteral("U"), QStringLiteral("dbo"), kFecha},
                                      {QStringLiteral("Ventas"), QStringLiteral("U"), QStringLiteral("juan"), kFecha},
                                      {QStringLiteral("Ventas"), QStringLiteral("U"), QStringLiteral("user"), kFecha}};
        conexion->Responde(SqlTablas("Tienda.."), QStringList{"tabla", "tipo", "usuario", "fecha"}, filas);
        // The dbo table is selected unqualified, juan's with its owner, and the owner "user" in
        // brackets.
        conexion->Responde("select * from Ventas", QStringList{"id"}, {{1}, {2}});
        conexion->Responde("select * from juan.Ventas", QStringList{"id"}, {{3}});
        conexion->Responde("select * from [user].Ventas", QStringList{"id"}, {{4}});
        explorador = Abre({"master", "Tienda", "Otra"});
        // Selecting the tables folder and calling its click handler fills ltvTablas with the three
        // rows.
        explorador->trvBD->Nodes().Item(QStringLiteral("DTTienda")).Selected(true);
        explorador->trvBD_Click();
        // Setup traffic is dropped so that each test sees only View rows' own statements.
        conexion->Enviadas.clear();
    }
    frmAdministrador* explorador = nullptr;
};

TEST_F(VerRegistros, ShowsTheRowsOfTheSelectedTable) {
    // ListItems is 1-based: Item(1) is dbo's Ventas.
    explorador->ltvTablas->ListItems().Item(1).Selected(true);
    m()->mnuVerRegistros_Click();
    auto* a = frmAnalizadorConsultas::SiExiste();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Mostrado());
    EXPECT_EQ(a->cboBD->currentText(), QStringLiteral("Tienda"));
    EXPECT_EQ(a->txtSQL->Text(), QStringLiteral("select * from Ventas"));
    EXPECT_EQ(a->GridSQL->Filas(), 2);
    // lastIndexOf finds the analyzer's Use; the select must come right after it, in the same
    // database.
    const int use = conexion->Enviadas.lastIndexOf(QStringLiteral("Use Tienda"));
    ASSERT_GE(use, 0);
    EXPECT_EQ(conexion->Enviadas.indexOf(QStringLiteral("select * from Ventas")), use + 1);
    EXPECT_EQ(NombreNodo, QStringLiteral("Tienda"));
    // The pointer goes back to default once the rows are shown.
    EXPECT_EQ(puntero.actual, vb::vbDefault);

    // Another owner's table of the same name; the list already shows the
    // database, so the Use is View rows' own.
    for (const auto& [fila, sql] : {std::pair{2, "select * from juan.Ventas"}, {3, "select * from [user].Ventas"}}) {
        // Rows 2 and 3 are juan's and user's tables; the analyzer opened above is reused, and its
        // text and grid are replaced.
        explorador->ltvTablas->ListItems().Item(fila).Selected(true);
        conexion->Enviadas.clear();
        m()->mnuVerRegistros_Click();
        EXPECT_EQ(conexion->Enviadas, (QStringList{"Use Tienda", sql}));
        EXPECT_EQ(a->txtSQL->Text(), QString::fromLatin1(sql));
        EXPECT_EQ(a->GridSQL->Filas(), 1);
    }
}

// The analyzer already holds a delete statement; View rows must never run what was there before.
TEST_F(VerRegistros, AnOldTextNeverRuns) {
    conexion->Responde(SqlProcedimientos("Tienda.."), QStringList{"tabla", "tipo", "usuario", "fecha"},
                       {{QStringLiteral("Alta"), QStringLiteral("P"), QStringLiteral("dbo"), kFecha}});
    conexion->Falla(QStringLiteral("select * from Ventas"), 229, QStringLiteral("SELECT permission denied."));
    // A procedure has no rows to show: the command does not apply to it. A
    // table's are refused by the server (the analyzer's list moves to the
    // database first).
    const struct {
        const char* carpeta;
        QStringList enviadas;
        QStringList cajas;
    } casos[] = {
        {"DPTienda", {}, {}},
        {"DTTienda", {"Use Tienda", "Use Tienda", "select * from Ventas"}, {" Error Nº:229 (SELECT permission denied.)."}},
    };
    for (const auto& caso : casos) {
        // Each pass opens the analyzer again and gives it the old delete text.
        MuestraFormulario(frmAnalizadorConsultas::Instancia());
        frmAnalizadorConsultas::SiExiste()->txtSQL->EstableceText(QStringLiteral("delete from Ventas"));
        // The folder is selected from code, so its list is the one the command reads.
        explorador->trvBD->Nodes().Item(QString::fromLatin1(caso.carpeta)).Selected(true);
        explorador->ltvTablas->ListItems().Item(1).Selected(true);
        conexion->Enviadas.clear();
        mensajes.Cajas().clear();
        m()->mnuVerRegistros_Click();
        // For the procedures folder nothing is sent; for tables the select is sent and refused,
        // and the delete never goes.
        EXPECT_EQ(conexion->Enviadas, caso.enviadas) << caso.carpeta;
        EXPECT_EQ(TextosCajas(), caso.cajas) << caso.carpeta;
        EXPECT_EQ(puntero.actual, vb::vbDefault);
    }
}

// Two views named Ventas, dbo's and juan's: the loader needs the owner to find juan's definition.
TEST_F(VerRegistros, AnotherOwnersViewIsLoadedAndReplacedWithItsOwner) {
    conexion->Responde(SqlVistas("Tienda.."), QStringList{"tabla", "categoria", "usuario", "fecha"},
                       {{QStringLiteral("Ventas"), 0, QStringLiteral("dbo"), kFecha},
                        {QStringLiteral("Ventas"), 0, QStringLiteral("juan"), kFecha}});
    // juan's loader query is the plain one with a filter on the owner's uid, taken from sysusers
    // by name, put before the join on com.id.
    const QString deJuan = Cargador("Tienda..", 'V', "Ventas")
                               .replace(" and com.id", " and obj.uid = (select uid from Tienda..sysusers where "
                                                       "name = 'juan') and com.id");
    conexion->Responde(deJuan, QStringList{"name", "text"},
                       {{QStringLiteral("Ventas"), QStringLiteral("CREATE VIEW juan.Ventas AS select 1")}});
    explorador->trvBD->Nodes().Item(QStringLiteral("DVTienda")).Selected(true);
    explorador->trvBD_Click();
    // The database owner's view loads with the query as it always was.
    explorador->ltvTablas->ListItems().Item(1).Selected(true);
    NombreNodo = QStringLiteral("Tienda");
    // dbo's view keeps the unfiltered loader query.
    DiseñoVista();
    EXPECT_EQ(conexion->Enviadas.last(), Cargador("Tienda..", 'V', "Ventas"));
    explorador->ltvTablas->ListItems().Item(2).Selected(true);
    DiseñoVista();
    EXPECT_EQ(conexion->Enviadas.last(), deJuan);
    auto* v = frmVista::SiExiste();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->txtSQL->Text(), QStringLiteral("CREATE VIEW juan.Ventas AS select 1"));
    conexion->Enviadas.clear();
    v->txtSQL->EstableceText(QStringLiteral("CREATE VIEW juan.Ventas AS select 2"));
    v->cmdAceptar->click();
    // Replacing it drops and creates the owner-qualified name, inside the same transaction as an
    // ordinary view.
    EXPECT_EQ(conexion->Enviadas.mid(0, 4), (QStringList{"USE Tienda", "<BeginTrans>", "DROP VIEW juan.Ventas",
                                                         "CREATE VIEW juan.Ventas AS select 2"}));
}
