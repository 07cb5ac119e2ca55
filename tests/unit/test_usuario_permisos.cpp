// The user editor's object permissions against a scripted connection: the
// load of each kind (USE, uid, objects with their owners, one protection
// query per object), dbo, a user the database lacks, the codes of the
// protection rows, and the statement a changed cell sends.

#include "common/funciones.h"
#include "common/globales.h"
#include "platform/controlpestanas.h"
#include "platform/listacasillas.h"
#include "platform/rejilladatos.h"
#include "security/frmusuario.h"
#include "security/textoscuentas.h"
#include "support/explorador_prueba.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Compared exactly with the queries the editor sends, so spacing and case here must match the
// form's text character for character.
const QString kUsa = QStringLiteral("USE Tienda");
const QString kRoles =
    QStringLiteral("select * from master..sysusers where issqlrole = 1 or isapprole = 1 order by uid");
QString Uid(const QString& literal) { return "Select uid from Tienda..sysusers where name = '" + literal + "'"; }
// Builds the object query for a kind: 0 lists procedures (caption EXEC), 1 tables and system
// tables, and 2 views. Each joins sysusers so every row carries its owner's name.
QString ConsultaObjetos(int tipo) {
    const char* condicion[] = {" where t.xtype = 'P'", " where (t.xtype = 'U'or t.xtype = 'S')",
                               " where t.xtype = 'V'"};
    return QStringLiteral("Select t.name as tabla,t.id as id,u.name as propietario from Tienda..sysobjects "
                          "t,Tienda..sysusers u") +
           QString::fromLatin1(condicion[tipo]) + " and u.uid = t.uid order by t.name";
}
// One protection query per object of the loaded user. The double space is kept because the sent
// text is compared exactly.
QString Protecciones(int uid, int id) {
    return QStringLiteral("select * from sysprotects  where uid=%1 and id=%2").arg(uid).arg(id);
}

}  // namespace

// Opens the explorer, scripts the role list the editor reads, and leaves a foreign database in
// PrefijoBD. The loading tests can then check that the editor sets its own prefix.
class PermisosUsuario : public PruebaExplorador {
protected:
    void SetUp() override {
        PruebaExplorador::SetUp();
        PruebaExplorador::Abre();
        conexion->Responde(kRoles, QStringList{"uid", "name"}, {{0, "public"}, {16384, "db_owner"}});
        // Another window left another database in the prefix.
        PrefijoBD = QStringLiteral("Otra..");
    }
    // Every kind lists the same two objects of two owners.
    void Catalogo(const QString& usuario = QStringLiteral("ana"), const QString& literal = QStringLiteral("ana")) {
        // The user literal resolves to uid 5, which keys the two Protecciones queries below.
        conexion->Responde(Uid(literal), QStringList{"uid"}, {{5}});
        Q_UNUSED(usuario);
        // All three kinds answer with the same two objects, so switching kinds must give the same
        // grid.
        for (int k = 0; k < 3; ++k)
            conexion->Responde(ConsultaObjetos(k), QStringList{"tabla", "id", "propietario"},
                               {{"Clientes", 11, "dbo"}, {"Ventas", 12, "juan"}});
        // Worked example for Clientes (id 11), mapped through ColumnaAccionObjeto. 193 goes to
        // column 1 (PE) and 195 denied to column 2 (NP). 197 with grant option still shows PE in
        // column 3. 196 with an unknown protection type leaves column 4 at NA. 26 goes to column 5
        // (PE), and 999 maps to no column and is dropped.
        conexion->Responde(Protecciones(5, 11), QStringList{"id", "uid", "action", "protecttype"},
                           {{11, 5, 193, 205},    // SELECT granted
                            {11, 5, 195, 206},    // INSERT denied
                            {11, 5, 197, 204},    // UPDATE granted with grant option
                            {11, 5, 196, 200},    // an unknown protection
                            {11, 5, 26, 205},     // REFERENCES granted
                            {11, 5, 999, 206}});  // an action of no column
        // For Ventas, 224 also fills column 1. The two rows for action 26 show that the later row
        // overwrites the earlier, so column 5 ends at PE.
        conexion->Responde(Protecciones(5, 12), QStringList{"id", "uid", "action", "protecttype"},
                           {{12, 5, 224, 205},    // EXECUTE lands in column 1
                            {12, 5, 26, 206},     // REFERENCES denied ...
                            {12, 5, 26, 205}});   // ... then granted: the later row holds
    }
    // NombreNodo and NombreObjeto are set before Instancia so the form opens on database Tienda
    // for this user. Its load queries are kept in cargadas and then cleared, so later checks see
    // only what follows.
    frmUsuario* Abre(const QString& usuario) {
        NombreNodo = QStringLiteral("Tienda");
        NombreObjeto = usuario;
        p = frmUsuario::Instancia();
        MuestraFormulario(p);
        QApplication::setActiveWindow(p->window());
        cargadas = conexion->Enviadas;
        conexion->Enviadas.clear();
        g = p->TDBGridPermisos;
        return p;
    }
    // The user picks a kind in the list.
    void Elige(int tipo) {
        // setCurrentIndex alone does not emit QComboBox::activated, which Qt emits only on user
        // interaction, so the signal is raised by hand to run the reload.
        p->cboObjetos->setCurrentIndex(tipo);
        emit p->cboObjetos->activated(tipo);
    }
    QStringList Fila(int f) {
        QStringList r;
        // Seven columns: the object name, five permission columns (1–5) and the owner in column 6.
        for (int c = 0; c <= 6; ++c) r.append(p->ArrayPermisos->LeeCelda(f, c));
        return r;
    }
    // FilaActual takes a row relative to the first visible row, so the absolute row is offset by
    // PrimeraFila. This matters once the grid has scrolled.
    void Pon(int f, int c) {
        g->ColumnaActual(c);
        g->FilaActual(f - g->PrimeraFila());
    }
    // The release goes to whatever has focus after the press, since the press may move focus, for
    // example into a cell editor.
    void Tecla(int tecla, const QString& texto = {}) {
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : g;
        QKeyEvent pulsa(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &pulsa);
        QKeyEvent suelta(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &suelta);
    }
    // Space on a permission cell: the cell takes its next code.
    void Cambia(int f, int c) {
        // The grid lives on the second tab; showing that tab and processing events lets setFocus
        // land before the cell is chosen.
        p->SSTabUsuario->setCurrentIndex(1);
        g->setFocus();
        QApplication::processEvents();
        Pon(f, c);
        Tecla(Qt::Key_Space, " ");
    }
    // Returns the texts of the message boxes shown so far and empties the log, so each check sees
    // only the boxes raised since the last call.
    QStringList Cajas() {
        QStringList r;
        for (const auto& c : mensajes.Cajas()) r.append(c.texto);
        mensajes.Cajas().clear();
        mensajes.Cajas();
        return r;
    }
    // Unloads the form and runs the deferred deletes, so the next Instancia in a loop builds a new
    // form instead of reusing the old one.
    void Cierra() {
        p->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    frmUsuario* p = nullptr;
    RejillaDatos* g = nullptr;
    QStringList cargadas;
};

// ---- Loading ----

TEST_F(PermisosUsuario, EachKindLoadsItsObjectsWithTheUsersCodes) {
    Catalogo();
    Abre("ana");
    // The first load, tables, reads this database whatever the prefix held.
    EXPECT_EQ(cargadas.mid(0, 5), (QStringList{kUsa, Uid("ana"), ConsultaObjetos(1), Protecciones(5, 11), Protecciones(5, 12)}));
    struct Caso {
        int tipo;
        QString titulo;
        bool columnas;
    };
    // Procedures show the single EXEC column and hide columns 2–5; views and tables show SELECT
    // with all five. Kinds 2 and 1 follow 0, so every pick differs from the one before.
    const Caso casos[] = {{0, "EXEC", false}, {2, "SELECT", true}, {1, "SELECT", true}};
    for (const Caso& c : casos) {
        // The prefix is spoiled again before each pick to prove that every load, not only the
        // first, sets it back to Tienda.. .
        PrefijoBD = QStringLiteral("Otra..");
        conexion->Enviadas.clear();
        Elige(c.tipo);
        EXPECT_EQ(conexion->Enviadas,
                  (QStringList{kUsa, Uid("ana"), ConsultaObjetos(c.tipo), Protecciones(5, 11), Protecciones(5, 12)}))
            << c.tipo;
        EXPECT_EQ(g->Columns(1).Caption(), c.titulo);
        for (int k = 2; k <= 5; ++k) EXPECT_EQ(g->Columns(k).Visible(), c.columnas) << c.tipo << " " << k;
        EXPECT_TRUE(g->Columns(0).Visible());
        EXPECT_EQ(p->UidUsuario, "5");
        ASSERT_TRUE(p->ArrayPermisos);
        // Two objects give rows 0 and 1; row 2 is the empty last row of the grid, all blank.
        EXPECT_EQ(p->ArrayPermisos->FilaSuperior(), 2);
        EXPECT_EQ(p->ArrayPermisos->ColumnaSuperior(), 6);
        EXPECT_EQ(Fila(0), (QStringList{"Clientes", "PE", "NP", "PE", "NA", "PE", "dbo"}));
        EXPECT_EQ(Fila(1), (QStringList{"Ventas", "PE", "NA", "NA", "NA", "PE", "juan"}));
        EXPECT_EQ(Fila(2), QStringList(7, QString()));
        EXPECT_EQ(g->MatrizEnlazada(), p->ArrayPermisos);
        EXPECT_EQ(PrefijoBD, "Tienda..");
    }
    EXPECT_TRUE(Cajas().isEmpty());
}

// dbo sends no uid query and no sysprotects query. It gets uid "0" and PE in every permission
// cell. Space on any cell leaves PE, BeforeColEdit cancels with 1, and nothing is sent.
TEST_F(PermisosUsuario, DboHoldsEverythingReadsNoProtectionsAndTakesNoEdit) {
    Catalogo();
    Abre("dbo");
    EXPECT_EQ(cargadas.mid(0, 2), (QStringList{kUsa, ConsultaObjetos(1)}));
    EXPECT_FALSE(cargadas.join('|').contains("sysprotects"));
    EXPECT_EQ(p->UidUsuario, "0");
    EXPECT_EQ(Fila(0), (QStringList{"Clientes", "PE", "PE", "PE", "PE", "PE", "dbo"}));
    EXPECT_EQ(Fila(1), (QStringList{"Ventas", "PE", "PE", "PE", "PE", "PE", "juan"}));
    for (int c = 1; c <= 5; ++c) {
        Cambia(0, c);
        EXPECT_EQ(p->ArrayPermisos->LeeCelda(0, c), "PE") << c;
    }
    short cancela = 0;
    p->TDBGridPermisos_BeforeColEdit(0, 0, cancela);
    EXPECT_EQ(cancela, 1);
    EXPECT_TRUE(conexion->Enviadas.isEmpty()) << conexion->Enviadas.join('|').toStdString();
}

TEST_F(PermisosUsuario, AUserTheDatabaseLacksOrANewOneLoadsNothing) {
    struct Caso {
        QString usuario;
        QStringList enviadas;
    };
    // pedro's uid query has no scripted answer, so no uid is read and no objects are loaded. A new
    // user with an empty name stops right after the USE.
    const QList<Caso> casos = {{"pedro", {kUsa, Uid("pedro")}}, {"", {kUsa}}};
    for (const Caso& c : casos) {
        Catalogo();
        Abre(c.usuario);
        EXPECT_EQ(cargadas.mid(0, c.enviadas.size()), c.enviadas);
        EXPECT_FALSE(cargadas.join('|').contains("sysobjects"));
        EXPECT_EQ(p->UidUsuario, "");
        EXPECT_FALSE(p->ArrayPermisos);
        EXPECT_FALSE(g->MatrizEnlazada());
        Cierra();
    }
}

// Only object 11's protection query fails. Its row falls back to NA in all five columns, while
// Ventas is still read normally.
TEST_F(PermisosUsuario, AFailingProtectionQueryLeavesThatObjectNoPermission) {
    Catalogo();
    conexion->Falla(Protecciones(5, 11), 229, "Permission denied.");
    Abre("ana");
    EXPECT_EQ(Cajas(), QStringList{" Error Nº:229 (Permission denied.)."});
    EXPECT_EQ(Fila(0), (QStringList{"Clientes", "NA", "NA", "NA", "NA", "NA", "dbo"}));
    EXPECT_EQ(Fila(1), (QStringList{"Ventas", "PE", "NA", "NA", "NA", "PE", "juan"}));
}

// The columns switch to the procedure layout before the object query fails, so the old table rows
// stay bound under the new EXEC caption.
TEST_F(PermisosUsuario, AFailingObjectQueryKeepsTheGridUnderTheNewColumns) {
    Catalogo();
    Abre("ana");
    conexion->Falla(ConsultaObjetos(0), 208, "Invalid object.");
    Elige(0);
    EXPECT_EQ(Cajas(), QStringList{" Error Nº:208 (Invalid object.)."});
    EXPECT_EQ(g->Columns(1).Caption(), "EXEC");
    EXPECT_EQ(Fila(1), (QStringList{"Ventas", "PE", "NA", "NA", "NA", "PE", "juan"}));
}

// ---- Writing ----

TEST(TextosPermisoObjeto, EachColumnAndKindHasItsThreeTexts) {
    // NA, PE and NP become REVOKE, GRANT and DENY; column 1 reads EXECUTE for procedures and
    // SELECT otherwise. Any other code, or a column outside 1–5, yields an empty text.
    struct Caso {
        int columna;
        bool procedimientos;
        QString permiso;
    };
    const Caso casos[] = {{1, true, "EXECUTE"}, {1, false, "SELECT"}, {2, false, "INSERT"},
                          {3, false, "UPDATE"}, {4, false, "DELETE"}, {5, false, "REFERENCES"}};
    for (const Caso& c : casos) {
        EXPECT_EQ(textoscuentas::PermisoObjeto(c.columna, c.procedimientos, "NA"), "REVOKE " + c.permiso + " ON ");
        EXPECT_EQ(textoscuentas::PermisoObjeto(c.columna, c.procedimientos, "PE"), "GRANT " + c.permiso + " ON ");
        EXPECT_EQ(textoscuentas::PermisoObjeto(c.columna, c.procedimientos, "NP"), "DENY " + c.permiso + " ON ");
        EXPECT_EQ(textoscuentas::PermisoObjeto(c.columna, c.procedimientos, "xx"), "");
    }
    EXPECT_EQ(textoscuentas::PermisoObjeto(0, false, "PE"), "");
    EXPECT_EQ(textoscuentas::PermisoObjeto(6, false, "PE"), "");
    // The dbo owner is left out of the object name. A name needing brackets is bracketed, with any
    // ] doubled: mi]dueño becomes [mi]]dueño].
    EXPECT_EQ(textoscuentas::PermisoObjetoUsuario("GRANT SELECT ON ", "juan", "Ventas", "ana"),
              "GRANT SELECT ON juan.Ventas TO ana");
    EXPECT_EQ(textoscuentas::PermisoObjetoUsuario("GRANT SELECT ON ", "dbo", "Ventas", "ana"),
              "GRANT SELECT ON Ventas TO ana");
    EXPECT_EQ(textoscuentas::PermisoObjetoUsuario("DENY SELECT ON ", "mi]dueño", "Order Details", "Juan Pérez"),
              "DENY SELECT ON [mi]]dueño].[Order Details] TO [Juan Pérez]");
    // Action codes mapped to grid columns; 198 and 0 map to column 0, meaning no permission
    // column.
    const int acciones[][2] = {{193, 1}, {224, 1}, {195, 2}, {197, 3}, {196, 4}, {26, 5}, {198, 0}, {0, 0}};
    for (const auto& a : acciones) EXPECT_EQ(textoscuentas::ColumnaAccionObjeto(a[0]), a[1]) << a[0];
}

TEST_F(PermisosUsuario, ACellIsSentAtOnceNamingTheObjectWithItsOwner) {
    Catalogo();
    Abre("ana");
    struct Caso {
        int tipo, fila, columna;
        QString antes, despues, sentencia;
    };
    // The before and after pairs show the cycle Space drives: NA to PE, PE to NP, NP back to NA.
    // Each step sends a USE and then one statement.
    const QList<Caso> casos = {
        {1, 0, 4, "NA", "PE", "GRANT DELETE ON Clientes TO ana"},
        {1, 0, 2, "NP", "NA", "REVOKE INSERT ON Clientes TO ana"},
        {1, 1, 1, "PE", "NP", "DENY SELECT ON juan.Ventas TO ana"},
        {1, 1, 3, "NA", "PE", "GRANT UPDATE ON juan.Ventas TO ana"},
        {1, 1, 5, "PE", "NP", "DENY REFERENCES ON juan.Ventas TO ana"},
        {0, 1, 1, "PE", "NP", "DENY EXECUTE ON juan.Ventas TO ana"},
        {2, 0, 1, "PE", "NP", "DENY SELECT ON Clientes TO ana"},
    };
    // Starts at 1 because opening loads tables, so Elige runs only when a case needs another kind.
    int tipo = 1;
    for (const Caso& c : casos) {
        if (c.tipo != tipo) Elige(tipo = c.tipo);
        EXPECT_EQ(p->ArrayPermisos->LeeCelda(c.fila, c.columna), c.antes) << c.sentencia.toStdString();
        conexion->Enviadas.clear();
        Cambia(c.fila, c.columna);
        EXPECT_EQ(conexion->Enviadas, (QStringList{kUsa, c.sentencia}));
        EXPECT_EQ(p->ArrayPermisos->LeeCelda(c.fila, c.columna), c.despues) << c.sentencia.toStdString();
        EXPECT_TRUE(Cajas().isEmpty());
    }
    // A scrolled grid: the owner is that of the clicked row, not of the
    // row at that place on the screen.
    ConexionGuion::Filas muchos;
    // Eighty zero-padded tables (T00…T79); only T70 belongs to juan, so a wrong row lookup after
    // scrolling would send dbo's unqualified name.
    for (int i = 0; i < 80; ++i)
        muchos.append({QString("T%1").arg(i, 2, 10, QChar('0')), 100 + i, i == 70 ? "juan" : "dbo"});
    conexion->Responde(ConsultaObjetos(1), QStringList{"tabla", "id", "propietario"}, muchos);
    Elige(1);
    conexion->Enviadas.clear();
    // Reaching row 70 forces the grid to scroll; the EXPECT_GT confirms it did before the
    // statement is checked.
    Cambia(70, 1);
    EXPECT_GT(g->PrimeraFila(), 0);
    EXPECT_EQ(conexion->Enviadas, (QStringList{kUsa, "GRANT SELECT ON juan.T70 TO ana"}));
}

// bob is not scripted in the catalog, so his uid read returns nothing and the grid is unbound
// rather than left showing ana's cells.
TEST_F(PermisosUsuario, ARetypedNameIsReadBeforeACellActsOnIt) {
    // ana's login exists: the first tick acts on her and the name box stays
    // open; her objects are loaded. Retyped as bob, a click on a cell reads
    // bob instead, who is no user here: no other user's cells stay shown.
    Catalogo();
    conexion->Responde(" select * from master.dbo.sysxlogins where name='ana'", QStringList{"name"}, {{"ana"}});
    Abre("");
    for (QLineEdit* t : {p->txtUsuario, p->txtClave, p->txtConfClave}) t->setText("ana");
    p->lstFunciones->EstableceSelected(1, true);
    Elige(1);
    ASSERT_TRUE(g->MatrizEnlazada());
    p->txtUsuario->setText("bob");
    conexion->Enviadas.clear();
    Cambia(1, 2);
    EXPECT_EQ(conexion->Enviadas, (QStringList{kRoles, "sp_helplogins 'bob'", kUsa, Uid("bob")}));
    EXPECT_FALSE(g->MatrizEnlazada());
}

TEST_F(PermisosUsuario, NamesThatNeedBracketsAreBracketed) {
    // The apostrophe is doubled inside the SQL literal of the uid query, while the bracketed name
    // in the statements keeps it single.
    conexion->Responde(Uid("Juan O''Hara"), QStringList{"uid"}, {{7}});
    conexion->Responde(ConsultaObjetos(1), QStringList{"tabla", "id", "propietario"},
                       {{"Order Details", 11, "mi]dueño"}, {"select", 12, "dbo"}});
    // The object named select is also bracketed, as the second expected statement shows.
    Abre("Juan O'Hara");
    EXPECT_EQ(cargadas.mid(0, 5),
              (QStringList{kUsa, Uid("Juan O''Hara"), ConsultaObjetos(1), Protecciones(7, 11), Protecciones(7, 12)}));
    conexion->Enviadas.clear();
    Cambia(0, 1);
    Cambia(1, 2);
    EXPECT_EQ(conexion->Enviadas, (QStringList{kUsa, "GRANT SELECT ON [mi]]dueño].[Order Details] TO [Juan O'Hara]",
                                               kUsa, "GRANT INSERT ON [select] TO [Juan O'Hara]"}));
}

TEST_F(PermisosUsuario, ARefusalPutsTheCellBack) {
    struct Caso {
        const char* nombre;
        int fila;
        QString falla;
        QString antes;
    };
    // Failures are tried at each step: the USE, the GRANT itself, and the statement for the empty
    // last row, whose empty object name gives []. In each case the cell must return to its earlier
    // value.
    const Caso casos[] = {{"the USE", 1, kUsa, "NA"},
                          {"the GRANT", 1, "GRANT INSERT ON juan.Ventas TO ana", "NA"},
                          {"the empty row", 2, "REVOKE INSERT ON [] TO ana", ""}};
    for (const Caso& c : casos) {
        Catalogo();
        Abre("ana");
        Cajas();
        conexion->Falla(c.falla, 4604, "There is no such user.");
        conexion->Enviadas.clear();
        Cambia(c.fila, 2);
        EXPECT_EQ(conexion->Enviadas.last(), c.falla) << c.nombre;
        EXPECT_EQ(Cajas(), QStringList{" Error Nº:4604 (There is no such user.)."}) << c.nombre;
        EXPECT_EQ(p->ArrayPermisos->LeeCelda(c.fila, 2), c.antes) << c.nombre;
        // The failing text is rescripted as an ordinary answer, so the next case does not start
        // with it still failing.
        conexion->Responde(c.falla, QStringList{});
        Cierra();
    }
}

// Typing and Return on column 0 leave the object name unchanged, and even a direct AfterColUpdate
// on that column sends nothing.
TEST_F(PermisosUsuario, TheNameColumnTakesNoTypingAndSendsNothing) {
    Catalogo();
    Abre("ana");
    conexion->Enviadas.clear();
    p->SSTabUsuario->setCurrentIndex(1);
    g->setFocus();
    Pon(0, 0);
    Tecla(Qt::Key_X, "x");
    Tecla(Qt::Key_Return, "\r");
    EXPECT_EQ(p->ArrayPermisos->LeeCelda(0, 0), "Clientes");
    p->TDBGridPermisos_AfterColUpdate(0);
    EXPECT_TRUE(conexion->Enviadas.isEmpty()) << conexion->Enviadas.join('|').toStdString();
    EXPECT_TRUE(Cajas().isEmpty());
}

// The grant succeeds and shows PE, but the script still has no INSERT row for Ventas. Reloading
// from the catalog therefore shows NA: the grid reflects what is read, not what was sent.
TEST_F(PermisosUsuario, SwitchingKindsReloadsFromTheCatalog) {
    Catalogo();
    Abre("ana");
    Cambia(1, 2);  // granted on the server
    EXPECT_EQ(p->ArrayPermisos->LeeCelda(1, 2), "PE");
    Elige(0);
    conexion->Enviadas.clear();
    Elige(1);
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{kUsa, Uid("ana"), ConsultaObjetos(1), Protecciones(5, 11), Protecciones(5, 12)}));
    // The script still says nothing about INSERT: the grid shows that.
    EXPECT_EQ(p->ArrayPermisos->LeeCelda(1, 2), "NA");
    // Picking the kind already shown loads again too.
    conexion->Enviadas.clear();
    // Picking the kind already shown still sends the five load queries: USE, uid, objects and two
    // protections.
    Elige(1);
    EXPECT_EQ(conexion->Enviadas.size(), 5);
}
