// The user editor against a scripted connection: the checks of the three
// boxes, the creation of a new account step by step (each step looking
// first, so that a retry after a refusal skips what exists), the password
// of an existing user's own login, and the role list with its ticks.

#include "common/funciones.h"
#include "platform/controlpestanas.h"
#include "platform/listacasillas.h"
#include "security/frmusuario.h"
#include "security/textoscuentas.h"
#include "support/explorador_prueba.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Role query answered in SetUp for every window load, giving list rows 0, 1 and 2 as public,
// db_owner and db_datareader (uids 0, 16384 and 16390); later tests tick rows by these indices.
const QString kRoles =
    QStringLiteral("select * from master..sysusers where issqlrole = 1 or isapprole = 1 order by uid");
// The expected statements keep their leading spaces and the double space after sp_defaultdb,
// because sent text is compared to them exactly.
const QString kBuscaLogin = QStringLiteral(" select * from master.dbo.sysxlogins where name='ana'");
const QString kAnadeLogin = QStringLiteral(" EXEC sp_addlogin 'ana','s3cr3t','Tienda'");
const QString kDefecto = QStringLiteral(" EXEC sp_defaultdb  'ana','Tienda'");
const QString kUsa = QStringLiteral("USE Tienda");
const QString kAcceso = QStringLiteral(" EXEC sp_grantdbaccess 'ana'");
// Builds the expected user lookup from SqlUsuarios(base) plus a name and SID condition. The caller
// passes the text already escaped and without the outer quotes, for example o''hara, with the base
// already bracketed if needed.
QString BuscaUsuario(const QString& literal, const QString& base = "Tienda") {
    return SqlUsuarios(base) + "         and usu.Name='" + literal + "' and usu.sid = suser_sid('" + literal + "')";
}
// Query the window sends to find the login that owns a Tienda user; its answer becomes the
// window's LoginUsuario.
QString LoginDe(const QString& literal) {
    return "select lo.loginname from Tienda..sysusers usu,master.dbo.syslogins lo where usu.sid = lo.sid and "
           "usu.name = '" + literal + "'";
}

}  // namespace

class VentanaUsuario : public PruebaExplorador {
protected:
    // Each test starts with the explorer open and the role query scripted, so that every window
    // load finds the same three roles.
    void SetUp() override {
        PruebaExplorador::SetUp();
        PruebaExplorador::Abre();
        conexion->Responde(kRoles, QStringList{"uid", "name"}, {{0, "public"}, {16384, "db_owner"}, {16390, "db_datareader"}});
    }
    // NombreNodo and NombreObjeto are set before the instance is made because loading reads them;
    // an empty name opens a new user. The active window lets QApplication::focusWidget report the
    // box the checks focus. The load's statements are moved into cargadas and Enviadas is cleared,
    // so later expectations see only what follows the load.
    frmUsuario* Abre(const QString& usuario, const QString& base = QStringLiteral("Tienda")) {
        NombreNodo = base;
        NombreObjeto = usuario;
        p = frmUsuario::Instancia();
        MuestraFormulario(p);
        QApplication::setActiveWindow(p->window());
        cargadas = conexion->Enviadas;
        conexion->Enviadas.clear();
        return p;
    }
    void Rellena(const QString& nombre, const QString& clave, const QString& confirmacion) {
        // An existing or already created user has the name box disabled, so only the passwords are
        // typed and the loaded name stays.
        if (p->txtUsuario->isEnabled()) p->txtUsuario->setText(nombre);
        p->txtClave->setText(clave);
        p->txtConfClave->setText(confirmacion);
    }
    // Names of the ticked rows, in list order.
    QStringList Ticks() const {
        QStringList r;
        for (int i = 0; i < p->lstFunciones->ListCount(); ++i)
            if (p->lstFunciones->Selected(i)) r.append(p->lstFunciones->List(i));
        return r;
    }
    // Runs pending deferred deletions so that a window closed by Unload or Accept is destroyed
    // before the next case opens another instance.
    void Cierra() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    frmUsuario* p = nullptr;
    QStringList cargadas;
};

// ---- Loading ----

TEST_F(VentanaUsuario, ANewUserLoadsTheKindsAndOnlyPublicTicked) {
    // Languages 0 and 1 list three object kinds with Tables (index 1) current. Language 2 lists
    // none, leaves the index at -1 and sends no USE before the role query.
    for (int idioma : {0, 1, 2}) {
        Idioma = qint16(idioma);
        Abre("");
        const QStringList tipos = idioma == 0   ? QStringList{"Procedimientos", "Tablas", "Vistas"}
                                  : idioma == 1 ? QStringList{"Procedures", "Tables", "Views"}
                                                : QStringList{};
        QStringList vistos;
        for (int i = 0; i < p->cboObjetos->count(); ++i) vistos.append(p->cboObjetos->itemText(i));
        EXPECT_EQ(vistos, tipos);
        EXPECT_EQ(p->cboObjetos->currentIndex(), idioma == 2 ? -1 : 1);
        // The Grants tab's first load uses the database and looks no user
        // up; no login to ask about.
        EXPECT_EQ(cargadas, idioma == 2 ? QStringList{kRoles} : (QStringList{kUsa, kRoles}));
        EXPECT_EQ(Ticks(), QStringList{"public"});
        EXPECT_TRUE(p->txtUsuario->isEnabled());
        EXPECT_EQ(p->SSTabUsuario->currentIndex(), 0);
        // The load leaves the cursor back at its default and the database prefix set to the node's
        // base.
        EXPECT_EQ(puntero.actual, vb::vbDefault);
        EXPECT_EQ(PrefijoBD, "Tienda..");
        // Unloading and flushing between languages makes each pass build a fresh window rather
        // than reuse the previous one.
        p->Unload();
        Cierra();
    }
}

// One ASCII login and one non-ASCII login, whose sp_helplogins argument takes the N'...' form.
TEST_F(VentanaUsuario, RolesAreTickedFromTheSecondResultForThisDatabaseOnly) {
    const struct {
        const char *login, *ayuda;
    } casos[] = {{"jlogin", "sp_helplogins 'jlogin'"}, {"Jiří", "sp_helplogins N'Jiří'"}};
    for (const auto& c : casos) {
        const QString l = QString::fromUtf8(c.login), ayuda = QString::fromUtf8(c.ayuda);
        conexion->Responde(LoginDe("juan"), QStringList{"loginname"}, {{l}});
        // In the second result, only the db_datareader row both names this exact login and this
        // database. The row for Otra, the row for the longer login and the User row itself tick
        // nothing, so the ticks end as public plus db_datareader.
        conexion->RespondeVarios(ayuda, {{{"LoginName", "SID"}, {{l, "0x01"}}},
                                         {{"LoginName", "DBName", "UserName", "UserOrAlias"},
                                          {{l, "Tienda", "juan", "User"},
                                           {l, "Tienda", "db_datareader", "MemberOf"},
                                           {l, "Otra", "db_owner", "MemberOf"},
                                           {l + "2", "Tienda", "db_owner", "MemberOf"}}}});  // the pattern's other login
        Abre("juan");
        // Loading an existing user sends, in order: USE, the uid lookup, the login lookup, the
        // role list and then the login help.
        EXPECT_EQ(cargadas, (QStringList{kUsa, "Select uid from Tienda..sysusers where name = 'juan'", LoginDe("juan"),
                                         kRoles, ayuda}));
        EXPECT_EQ(Ticks(), (QStringList{"public", "db_datareader"}));
        EXPECT_EQ(p->LoginUsuario, l);
        EXPECT_FALSE(p->txtUsuario->isEnabled());
        EXPECT_TRUE(conexion->Enviadas.isEmpty());  // the load's ticks send nothing
        p->Unload();
        Cierra();
    }
}

TEST_F(VentanaUsuario, AFailedLoginHelpIsReportedAndLeavesPublic) {
    conexion->Responde(LoginDe("juan"), QStringList{"loginname"}, {{"juan"}});
    // A refused sp_helplogins shows one box in the form " Error Nº:number (message)." and leaves
    // only the default public tick.
    conexion->Falla("sp_helplogins 'juan'", 15007, "'juan' is not a valid login.");
    Abre("juan");
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:15007 ('juan' is not a valid login.)."});
    mensajes.Cajas().clear();
    EXPECT_EQ(Ticks(), QStringList{"public"});
}

// ---- Checks ----

TEST_F(VentanaUsuario, ChecksRefuseWithTheirMessageAndFocus) {
    struct Caso {
        const char* nombre;
        const char* clave;
        const char* confirmacion;
        int idioma;
        QString caja;
        const char* foco;
    };
    // Blank or space-only names and passwords count as empty, but password and confirmation are
    // compared untrimmed, so " x" and "x ", each set against "x", are mismatches. Language 0 gives
    // Spanish boxes and 1 gives English.
    const Caso casos[] = {
        {"  ", "x", "x", 0, "Introduzca nombre usuario.", "txtUsuario"},
        {"", "x", "x", 1, "Insert User.", "txtUsuario"},
        {"ana", " ", " ", 0, QString::fromUtf8("Introduzca contraseña."), "txtClave"},
        {"ana", "", "", 1, "Insert Password.", "txtClave"},
        {"ana", "x", "y", 0, QString::fromUtf8("Contraseña y confirmación de contraseña no son iguales."), "txtClave"},
        {"ana", " x", "x", 1, "Confirm password is difernt to password.", "txtClave"},  // compared exactly
        {"ana", "x ", "x", 0, QString::fromUtf8("Contraseña y confirmación de contraseña no son iguales."), "txtClave"},
    };
    // One window serves every case: each refusal shows a single exclamation box titled Tolvek,
    // moves focus to the named box, sends nothing and leaves the window open.
    Abre("");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caja.toStdString());
        Idioma = qint16(c.idioma);
        Rellena(c.nombre, c.clave, c.confirmacion);
        p->cmdAceptar->click();
        const auto cajas = mensajes.Cajas();
        ASSERT_EQ(cajas.size(), 1);
        EXPECT_EQ(cajas[0].texto, c.caja);
        EXPECT_EQ(cajas[0].estilo, vb::vbExclamation);
        EXPECT_EQ(cajas[0].titulo, "Tolvek");
        mensajes.Cajas().clear();
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), c.foco);
        EXPECT_TRUE(conexion->Enviadas.isEmpty());
        EXPECT_EQ(frmUsuario::SiExiste(), p);
    }
    // With valid input Comprobar passes, so the checks alone do not keep the window open.
    Rellena("ana", "x", "x");
    EXPECT_TRUE(p->Comprobar());
}

// ---- Accept, new user ----

TEST_F(VentanaUsuario, ANewUserIsCreatedStepByStepWithUseBeforeTheAccess) {
    struct Caso {
        bool hayLogin;
        bool hayUsuario;
        QStringList esperadas;
    };
    // Each successful creation ends with the users list reloaded for the base.
    const QStringList fin = {SqlUsuarios("Tienda")};
    // No login: it is added. Login present: sp_addlogin is skipped but sp_defaultdb is still sent.
    // User present: the steps stop after the user lookup, with no USE and no access grant.
    // Whenever the access is granted, USE Tienda comes directly before it.
    const Caso casos[] = {
        {false, false, QStringList{kBuscaLogin, kAnadeLogin, kDefecto, BuscaUsuario("ana"), kUsa, kAcceso} + fin},
        {true, false, QStringList{kBuscaLogin, kDefecto, BuscaUsuario("ana"), kUsa, kAcceso} + fin},
        {true, true, QStringList{kBuscaLogin, kDefecto, BuscaUsuario("ana")} + fin},
    };
    for (const auto& c : casos) {
        // An answer with no rows means the login or user is not found.
        conexion->Responde(kBuscaLogin, QStringList{"name"},
                           c.hayLogin ? ConexionGuion::Filas{{"ana"}} : ConexionGuion::Filas{});
        conexion->Responde(BuscaUsuario("ana"), QStringList{"nombre"},
                           c.hayUsuario ? ConexionGuion::Filas{{"ana"}} : ConexionGuion::Filas{});
        Abre("");
        Rellena("ana", "s3cr3t", "s3cr3t");
        p->cmdAceptar->click();
        EXPECT_EQ(conexion->Enviadas, c.esperadas);
        // A completed Accept closes the window.
        EXPECT_EQ(frmUsuario::SiExiste(), nullptr);
        Cierra();
    }
}

// The shared lookup doubles apostrophes in the name and brackets a base name holding a space:
// o'hara on "mi base" gives o''hara on [mi base].
TEST(TextosCuentas, TheUserLookupWantsTheUserOfTheLoginOfItsName) {
    const struct {
        const char *base, *nombre, *literal, *baseSql;
    } casos[] = {{"Tienda", "bob", "bob", "Tienda"}, {"mi base", "o'hara", "o''hara", "[mi base]"}};
    for (const auto& c : casos)
        EXPECT_EQ(textoscuentas::BuscaUsuario(c.base, QString::fromUtf8(c.nombre)), BuscaUsuario(c.literal, c.baseSql));
}

TEST_F(VentanaUsuario, NamesAndPasswordsAreQuoted) {
    // Beyond ASCII a literal is N'...', else the server keeps "?" for what
    // the database's code page lacks.
    const struct {
        const char *nombre, *clave, *login, *literalClave;
    } casos[] = {{"o'hara", "a'b", "'o''hara'", "'a''b'"}, {"Jiří", "пароль€", "N'Jiří'", "N'пароль€'"}};
    for (const auto& c : casos) {
        Abre("");
        Rellena(c.nombre, c.clave, c.clave);
        p->cmdAceptar->click();
        const QString l = c.login;
        // Only the first six statements are compared, so the closing list reload is not checked
        // here.
        EXPECT_EQ(conexion->Enviadas.mid(0, 6),
                  (QStringList{" select * from master.dbo.sysxlogins where name=" + l,
                               " EXEC sp_addlogin " + l + ',' + c.literalClave + ",'Tienda'",
                               " EXEC sp_defaultdb  " + l + ",'Tienda'",
                               SqlUsuarios("Tienda") + "         and usu.Name=" + l +
                                   " and usu.sid = suser_sid(" + l + ')',
                               kUsa, " EXEC sp_grantdbaccess " + l}));
        Cierra();
    }
}

TEST_F(VentanaUsuario, ARefusalMidwayStopsAndARetrySkipsWhatExists) {
    // Access refused with error 15023 after the login has been created.
    conexion->Falla(kAcceso, 15023, "User or role 'ana' already exists in the current database.");
    Abre("");
    Rellena("ana", "s3cr3t", "s3cr3t");
    p->cmdAceptar->click();
    // The steps stop at the refused grant: nothing after it is sent, the error box is shown, and
    // the window stays open with its name box still editable.
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{kBuscaLogin, kAnadeLogin, kDefecto, BuscaUsuario("ana"), kUsa, kAcceso}));
    EXPECT_EQ(TextosCajas(),
              QStringList{QString::fromUtf8(" Error Nº:15023 (User or role 'ana' already exists in the current database.).")});
    mensajes.Cajas().clear();
    EXPECT_EQ(frmUsuario::SiExiste(), p);
    EXPECT_TRUE(p->txtUsuario->isEnabled());

    // The login now exists: the retry does not create it again.
    conexion->Enviadas.clear();
    // The login lookup now finds ana, and the access call is answered so that the retry succeeds.
    conexion->Responde(kBuscaLogin, QStringList{"name"}, {{"ana"}});
    conexion->Responde(kAcceso, QStringList{}, {});
    p->cmdAceptar->click();
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{kBuscaLogin, kDefecto, BuscaUsuario("ana"), kUsa, kAcceso, SqlUsuarios("Tienda")}));
    EXPECT_EQ(frmUsuario::SiExiste(), nullptr);
}

TEST_F(VentanaUsuario, OnlyTheLoginThisWindowCreatedIsItsOwnAfterARetypedName) {
    // bob is created, then his access refused; the name is retyped and a
    // role ticked, then Accept.
    const struct {
        const char* nombre;
        bool propio;
    } casos[] = {{"alice", false}, {"bob", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString busca = QStringLiteral(" select * from master.dbo.sysxlogins where name='%1'");
        // bob is not found at first, so his login is added before the access is refused.
        conexion->Responde(busca.arg("bob"), QStringList{"name"}, {});
        conexion->Responde(busca.arg("alice"), QStringList{"name"}, {{"alice"}});
        conexion->Falla(" EXEC sp_grantdbaccess 'bob'", 15023, "Already exists.");
        Abre("");
        Rellena("bob", "pw", "pw");
        p->cmdAceptar->click();
        mensajes.Cajas().clear();
        // After creation, bob's lookup finds him, and his access call now succeeds.
        conexion->Responde(busca.arg("bob"), QStringList{"name"}, {{"bob"}});
        conexion->Responde(" EXEC sp_grantdbaccess 'bob'", QStringList{});
        Rellena(c.nombre, "pw", "pw");
        p->lstFunciones->EstableceSelected(1, true);
        // A tick on bob, whose login this window created, locks the name box. On alice the box
        // stays open.
        EXPECT_EQ(p->txtUsuario->isEnabled(), !c.propio);
        conexion->Enviadas.clear();
        p->cmdAceptar->click();
        // The password of the typed login is set only when it is the login this window created;
        // alice's pre-existing login is not touched.
        EXPECT_EQ(conexion->Enviadas.contains(QStringLiteral(" EXEC sp_password '','pw','%1'").arg(c.nombre)), c.propio);
        EXPECT_EQ(frmUsuario::SiExiste(), nullptr);
        Cierra();
    }
}

TEST_F(VentanaUsuario, AFailedLookupEndsTheStepsBeforeAnythingIsSent) {
    // Fails first the login lookup, then the user lookup. Each failure is the last statement sent,
    // no access is granted, the error box is shown and the window stays open.
    for (const QString& falla : {kBuscaLogin, BuscaUsuario("ana")}) {
        conexion->Falla(falla, 208, "Invalid object name.");
        Abre("");
        Rellena("ana", "s3cr3t", "s3cr3t");
        p->cmdAceptar->click();
        EXPECT_EQ(conexion->Enviadas.last(), falla);
        // When only the user lookup fails, the login has already been added, so the absence of
        // sp_addlogin is checked only for the login lookup's failure.
        EXPECT_FALSE(conexion->Enviadas.contains(kAnadeLogin) && falla == kBuscaLogin);
        EXPECT_FALSE(conexion->Enviadas.contains(kAcceso));
        EXPECT_EQ(TextosCajas(), QStringList{QString::fromUtf8(" Error Nº:208 (Invalid object name.).")});
        mensajes.Cajas().clear();
        EXPECT_EQ(frmUsuario::SiExiste(), p);
        p->Unload();
        Cierra();
        // Re-answering the failed query with no rows lets the next pass get past it, so the login
        // lookup no longer fails on the pass that fails the user lookup.
        conexion->Responde(falla, QStringList{"name"}, {});
    }
}

// ---- Accept, existing user ----

TEST_F(VentanaUsuario, AnExistingUsersPasswordChangesOnlyOnItsOwnLogin) {
    struct Caso {
        // An empty login scripts a user that has no login.
        const char* login;  // "" none
        const char* clave;
        const char* confirmacion;
        QStringList esperadas;
        QStringList cajas;
        bool cerrada;
    };
    // The spaces inside and after the new password are sent unchanged.
    const QString cambio = QStringLiteral(" EXEC sp_password '','n ueva ','juan'");
    // Both boxes blank: nothing is sent and the window closes. Password without confirmation: its
    // own message. Confirmation without password: the mismatch message. A login other than juan,
    // or none: the password is refused and the window stays open.
    const Caso casos[] = {
        {"juan", "n ueva ", "n ueva ", {cambio}, {}, true},
        {"juan", "", "", {}, {}, true},
        {"juan", "x", "", {}, {QString::fromUtf8("Introduzca confirmación de contraseña.")}, false},
        {"juan", "", "x", {}, {QString::fromUtf8("Contraseña y confirmación de contraseña no son iguales.")}, false},
        {"otro", "n ueva ", "n ueva ", {}, {QString::fromUtf8("No se puede cambiar la contraseña de este usuario.")}, false},
        {"", "n ueva ", "n ueva ", {}, {QString::fromUtf8("No se puede cambiar la contraseña de este usuario.")}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.clave + "/" + c.confirmacion);
        conexion->Responde(LoginDe("juan"), QStringList{"loginname"},
                           QString(c.login).isEmpty() ? ConexionGuion::Filas{} : ConexionGuion::Filas{{c.login}});
        Abre("juan");
        Rellena("", c.clave, c.confirmacion);
        p->cmdAceptar->click();
        EXPECT_EQ(conexion->Enviadas, c.esperadas);
        EXPECT_EQ(TextosCajas(), c.cajas);
        mensajes.Cajas().clear();
        EXPECT_EQ(frmUsuario::SiExiste() == nullptr, c.cerrada);
        if (!c.cerrada) p->Unload();
        Cierra();
    }
    // The same refusal in English.
    Idioma = 1;
    conexion->Responde(LoginDe("juan"), QStringList{"loginname"}, {{"otro"}});
    Abre("juan");
    Rellena("", "a", "a");
    p->cmdAceptar->click();
    EXPECT_EQ(TextosCajas(), QStringList{"This user's password cannot be changed."});
    mensajes.Cajas().clear();
}

// Cancel closes the window without sending anything, even with valid input typed.
TEST_F(VentanaUsuario, CancelSendsNothing) {
    Abre("");
    Rellena("ana", "x", "x");
    p->cmdCancelar->click();
    EXPECT_TRUE(conexion->Enviadas.isEmpty());
    EXPECT_EQ(frmUsuario::SiExiste(), nullptr);
}

// ---- Role ticks ----

TEST_F(VentanaUsuario, TicksAddAndDropTheMembership) {
    conexion->Responde(LoginDe("juan"), QStringList{"loginname"}, {{"juan"}});
    Abre("juan");
    // On an existing user each tick change sends its own lowercase " use Tienda" followed by
    // sp_addrolemember or sp_droprolemember, and the list then shows only db_owner.
    p->lstFunciones->EstableceSelected(1, true);
    p->lstFunciones->EstableceSelected(0, false);
    EXPECT_EQ(conexion->Enviadas, (QStringList{" use Tienda", " EXEC sp_addrolemember 'db_owner','juan'", " use Tienda",
                                               " EXEC sp_droprolemember 'public','juan'"}));
    EXPECT_EQ(Ticks(), QStringList{"db_owner"});
}

TEST_F(VentanaUsuario, ARefusedTickGoesBack) {
    conexion->Responde(LoginDe("juan"), QStringList{"loginname"}, {{"juan"}});
    // Dropping public is refused, so the single error box is shown and the tick is put back.
    conexion->Falla(" EXEC sp_droprolemember 'public','juan'", 15405, "Cannot use the reserved user or role name 'public'.");
    Abre("juan");
    p->lstFunciones->EstableceSelected(0, false);
    EXPECT_EQ(TextosCajas().size(), 1);
    mensajes.Cajas().clear();
    EXPECT_EQ(Ticks(), QStringList{"public"});
}

TEST_F(VentanaUsuario, TheFirstTickCreatesTheUserThenSendsTheRole) {
    Abre("");
    Rellena("ana", "s3cr3t", "s3cr3t");
    // A tick on a new user runs the whole creation first, including the list reload, and then
    // sends the role for row 2 (db_datareader).
    p->lstFunciones->EstableceSelected(2, true);
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{kBuscaLogin, kAnadeLogin, kDefecto, BuscaUsuario("ana"), kUsa, kAcceso, SqlUsuarios("Tienda"),
                           " use Tienda", " EXEC sp_addrolemember 'db_datareader','ana'"}));
    // Once created, the name box is locked and both NombreObjeto and Usuario hold the name.
    EXPECT_FALSE(p->txtUsuario->isEnabled());
    EXPECT_EQ(NombreObjeto, "ana");
    EXPECT_EQ(p->Usuario, "ana");
    // Accept now takes the existing user's road and sends the same password.
    conexion->Enviadas.clear();
    p->cmdAceptar->click();
    EXPECT_EQ(conexion->Enviadas, QStringList{" EXEC sp_password '','s3cr3t','ana'"});
}

TEST_F(VentanaUsuario, ARetypedNameIsReadBeforeATickActsOnIt) {
    // bob's login exists: the first tick acts on him and the name box stays
    // open. Retyped as carl, the next tick only shows carl's roles.
    conexion->Responde(" select * from master.dbo.sysxlogins where name='bob'", QStringList{"name"}, {{"bob"}});
    conexion->RespondeVarios("sp_helplogins 'carl'", {{{"LoginName"}, {{"carl"}}},
                                                      {{"LoginName", "DBName", "UserName", "UserOrAlias"},
                                                       {{"carl", "Tienda", "db_datareader", "MemberOf"}}}});
    Abre("");
    Rellena("bob", "pw", "pw");
    p->lstFunciones->EstableceSelected(1, true);
    EXPECT_EQ(conexion->Enviadas.last(), " EXEC sp_addrolemember 'db_owner','bob'");
    Rellena("carl", "pw", "pw");
    conexion->Enviadas.clear();
    p->lstFunciones->EstableceSelected(1, false);
    // The untick sends no role change. The retyped name is read first: roles and login help for
    // carl, then USE and his uid lookup, so the ticks become carl's own.
    EXPECT_EQ(conexion->Enviadas, (QStringList{kRoles, "sp_helplogins 'carl'", kUsa,
                                               "Select uid from Tienda..sysusers where name = 'carl'"}));
    EXPECT_EQ(Ticks(), (QStringList{"public", "db_datareader"}));
}

TEST_F(VentanaUsuario, AFirstTickThatFailsTheChecksGoesBackWithoutSending) {
    Abre("");
    // An empty password fails the checks, so the tick goes back to public alone and nothing is
    // sent.
    Rellena("ana", "", "");
    p->lstFunciones->EstableceSelected(1, true);
    EXPECT_EQ(TextosCajas(), QStringList{QString::fromUtf8("Introduzca contraseña.")});
    mensajes.Cajas().clear();
    EXPECT_TRUE(conexion->Enviadas.isEmpty());
    EXPECT_EQ(Ticks(), QStringList{"public"});
}

// ---- Captions ----

TEST_F(VentanaUsuario, CaptionsFollowTheLanguage) {
    // Captions follow Idioma only when PonIdioma is called; the title holds the user as "User [
    // juan ]".
    Abre("juan");
    Idioma = 1;
    p->PonIdioma();
    EXPECT_EQ(p->Caption(), "User [ juan ]");
    EXPECT_EQ(p->cmdAceptar->text(), "&Accept");
    EXPECT_EQ(p->lblContrasena->text(), "Password:");
    EXPECT_EQ(p->lblConfirmarContrasena->text(), "Confirm Password:");
    EXPECT_EQ(p->lblObjetos->text(), "Objets:");
    EXPECT_EQ(p->fraFunciones->title(), " Database functions ");
    EXPECT_EQ(p->SSTabUsuario->tabText(0), "Functions");
    EXPECT_EQ(p->SSTabUsuario->tabText(1), "Grants");
    Idioma = 0;
    p->PonIdioma();
    EXPECT_EQ(p->Caption(), "Usuario [ juan ]");
    EXPECT_EQ(p->lblContrasena->text(), QString::fromUtf8("Contraseña:"));
    EXPECT_EQ(p->fraFunciones->title(), " Funciones para la base de datos ");
    EXPECT_EQ(p->SSTabUsuario->tabText(1), "Permisos");
    // A language other than 0 or 1 leaves the Accept button in Spanish.
    Idioma = 5;
    p->PonIdioma();
    EXPECT_EQ(p->cmdAceptar->text(), "&Aceptar");
}
