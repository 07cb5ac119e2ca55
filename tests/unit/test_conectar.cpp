/*
 * Drives the connect dialog through the main window's menu and checks what each click leaves
 * behind against a scripted connection. It checks the connection string built from the three
 * fields, the global user, password and server values, the menus switched on or off, the pointer
 * history and the message boxes. The fixture opens a dialog through the menu action before every
 * test, and Rellena fills its fields before cmdConectar is clicked. The last test switches server
 * with a table designer, the explorer and the query analyzer open, answering the save question
 * first with Cancel and then with Yes.
 */
#include "app/frmconectar.h"

#include "app/mdiprincipal.h"
#include "common/funciones.h"
#include "explorer/frmadministrador.h"
#include "explorer/frmanalizadorconsultas.h"
#include "platform/arbolnodos.h"
#include "platform/textomultilinea.h"
#include "support/entorno.h"
#include "tabledesigner/bd_sql.h"
#include "tabledesigner/frmtabla.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Shows the main window and triggers its connect action, so each test starts with a dialog open;
// the ASSERT_NE stops the test in SetUp when the action leaves none.
class Conectar : public PruebaTolvek {
protected:
    void SetUp() override {
        PruebaTolvek::SetUp();
        mdiPrincipal::Instancia()->Show();
        mdiPrincipal::SiExiste()->mnuConectar->trigger();
        dialogo = frmConectar::SiExiste();
        ASSERT_NE(dialogo, nullptr);
    }
    // Only sets the three texts; nothing is sent until cmdConectar is clicked.
    void Rellena(const QString& servidor, const QString& usuario, const QString& clave) {
        dialogo->txtServidor->setText(servidor);
        dialogo->txtUsuario->setText(usuario);
        dialogo->txtClave->setText(clave);
    }
    mdiPrincipal* m() { return mdiPrincipal::SiExiste(); }
    frmConectar* dialogo = nullptr;
};

// Idioma 0 gives the Spanish captions and 1 the English ones; 4, outside both, still yields the
// English title.
TEST_F(Conectar, OpensWithItsDefaults) {
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(dialogo->txtServidor->text(), kServidorPredeterminado);
    EXPECT_EQ(dialogo->txtUsuario->text(), QStringLiteral("sa"));
    EXPECT_EQ(dialogo->txtClave->text(), QString());
    EXPECT_EQ(dialogo->txtClave->echoMode(), QLineEdit::Password);
    dialogo->PonIdioma();
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Conectar"));
    EXPECT_EQ(dialogo->lblClave->text(), QStringLiteral("Contraseña:"));
    Idioma = 1;
    dialogo->PonIdioma();
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Connect"));
    EXPECT_EQ(dialogo->cmdConectar->text(), QStringLiteral("&Connect"));
    EXPECT_EQ(dialogo->lblServidor->text(), QStringLiteral("Server:"));
    EXPECT_EQ(dialogo->lblUsuario->text(), QStringLiteral("User:"));
    EXPECT_EQ(dialogo->lblClave->text(), QStringLiteral("Password:"));
    Idioma = 4;
    dialogo->PonIdioma();
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Connect"));
}

// The fields go into the string as typed: the spaces around the user and the semicolon, brace and
// equals sign in the password are neither trimmed nor quoted, and the catalog is fixed at master.
TEST_F(Conectar, ConnectsWithTheStringAsTyped) {
    Rellena(QStringLiteral("SRV1\\SQL2000"), QStringLiteral(" sa "), QStringLiteral("p;w}d=1"));
    dialogo->cmdConectar->click();
    EXPECT_EQ(conexion->CadenaConexion,
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=SRV1\\SQL2000;Initial Catalog=master;"
                             "User Id= sa ;Password=p;w}d=1;"));
    EXPECT_EQ(conexion->CommandTimeout(), 120);
    // The global connection is compared by pointer with the fixture's scripted one, so the connect
    // used that very object.
    EXPECT_TRUE(Conexion == conexion);
    EXPECT_EQ(NombreUsuario, QStringLiteral(" sa "));
    EXPECT_EQ(ClaveUsuario, QStringLiteral("p;w}d=1"));
    EXPECT_TRUE(m()->mnuAdministrador->isEnabled());
    EXPECT_TRUE(m()->mnuAnalizadorConsultas->isEnabled());
    // The hourglass is shown while connecting and the default pointer comes back, recorded in that
    // order.
    EXPECT_EQ(puntero.actual, vb::vbDefault);
    EXPECT_EQ(puntero.Historia, (QList<int>{vb::vbHourglass, vb::vbDefault}));
    // A successful connect closes the dialog and shows no box.
    EXPECT_EQ(frmConectar::SiExiste(), nullptr);
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

// Blank covers spaces too: a server of three spaces and a user of two spaces are refused like
// empty fields.
TEST_F(Conectar, BlankServerOrLoginIsRefused) {
    // As a desktop does it: no window is active while the box is up, and the
    // dialog is activated only after it has gone. The keys then go to the
    // box to fill in, not to the button pressed.
    mensajes.AlMostrar = [] { QApplication::setActiveWindow(nullptr); };
    // Each attempt starts with focus on the button; after the box the dialog is activated again,
    // and the focus must then be on the blank field.
    auto conecta = [&](QLineEdit* vacia) {
        QApplication::setActiveWindow(dialogo);
        dialogo->cmdConectar->setFocus();
        dialogo->cmdConectar->click();
        QApplication::setActiveWindow(dialogo);
        EXPECT_EQ(QApplication::focusWidget(), vacia);
    };
    // The box language follows Idioma at the moment of the click: two English boxes, then a
    // Spanish one.
    Idioma = 1;
    Rellena(QStringLiteral("   "), QStringLiteral("sa"), QString());
    conecta(dialogo->txtServidor);
    Rellena(QStringLiteral("srv"), QStringLiteral("  "), QString());
    conecta(dialogo->txtUsuario);
    Idioma = 0;
    // With server and user both empty only one box appears, asking for the server, so the server
    // is checked first and the attempt stops there.
    Rellena(QString(), QString(), QString());
    conecta(dialogo->txtServidor);
    EXPECT_EQ(TextosCajas(), (QStringList{"Insert server.", "Insert user.", "Introduzca servidor."}));
    EXPECT_EQ(mensajes.Cajas()[0].titulo, QStringLiteral("Tolvek"));
    // A refused attempt opens no connection, leaves the dialog up and the server name empty, and
    // never changes the pointer.
    EXPECT_EQ(conexion->Aperturas, 0);
    EXPECT_EQ(frmConectar::SiExiste(), dialogo);  // still open
    EXPECT_TRUE(NombreServidor.isEmpty());
    EXPECT_TRUE(puntero.Historia.isEmpty());
    // An empty password is accepted.
    Rellena(QStringLiteral("srv"), QStringLiteral("sa"), QString());
    dialogo->cmdConectar->click();
    EXPECT_EQ(conexion->Aperturas, 1);
}

TEST_F(Conectar, AFailureAfterASuccessSwitchesTheMenusOff) {
    Rellena(QStringLiteral("srv"), QStringLiteral("sa"), QStringLiteral("x"));
    dialogo->cmdConectar->click();
    ASSERT_TRUE(m()->mnuAdministrador->isEnabled());

    m()->mnuConectar->trigger();
    auto* segundo = frmConectar::SiExiste();
    ASSERT_NE(segundo, nullptr);
    EXPECT_EQ(segundo->txtUsuario->text(), QStringLiteral("sa"));  // a fresh dialog
    // The next opening fails with this number and text, which the box shows as " Error Nº:18456
    // (text)." with its leading space.
    conexion->FallaApertura(18456, QStringLiteral("Login failed for user 'sa'."));
    segundo->txtClave->setText(QStringLiteral("mala"));
    segundo->cmdConectar->click();
    EXPECT_EQ(TextosCajas(), QStringList{QStringLiteral(" Error Nº:18456 (Login failed for user 'sa'.).")});
    // The failure switches off both menus that the first connect had enabled and closes the
    // dialog, yet the typed password is still stored.
    EXPECT_FALSE(m()->mnuAdministrador->isEnabled());
    EXPECT_FALSE(m()->mnuAnalizadorConsultas->isEnabled());
    EXPECT_EQ(frmConectar::SiExiste(), nullptr);
    EXPECT_EQ(ClaveUsuario, QStringLiteral("mala"));
    EXPECT_EQ(puntero.actual, vb::vbDefault);
}

TEST_F(Conectar, NoDataProviderIsReportedAndThePointerComesBack) {
    // With no connection factory the click fails with error 91; the box reports it and the pointer
    // still returns to the default.
    datos::EstableceFabricaConexiones(nullptr);
    Rellena(QStringLiteral("srv"), QStringLiteral("sa"), QString());
    dialogo->cmdConectar->click();
    ASSERT_EQ(mensajes.Cajas().size(), 1);
    EXPECT_TRUE(mensajes.Cajas()[0].texto.startsWith(QStringLiteral(" Error Nº:91 (")));
    EXPECT_FALSE(m()->mnuAdministrador->isEnabled());
    EXPECT_EQ(puntero.actual, vb::vbDefault);
}

// A connect to another server first closes the windows loaded from the
// present one, on it, each asking what it asks: Cancel keeps the program on
// the first server with its windows; Yes saves the design there. The query
// analyzer stays with its text and lists the second server's databases.
TEST_F(Conectar, OpenWindowsCloseOnTheirOwnServerFirst) {
    // Database list query; each scripted server answers it with its own names, so the analyzer's
    // list shows which server it last read.
    const QString bases = QStringLiteral("Select name from master.dbo.sysdatabases order by name");
    Rellena(QStringLiteral("A"), QStringLiteral("sa"), QString());
    dialogo->cmdConectar->click();
    // Keeps the first connection reachable after Conexion moves to the second.
    const auto primera = conexion;
    primera->Responde(bases, QStringList{"name"}, {{"master"}, {"Tienda"}});
    m()->mnuAdministrador->trigger();
    m()->mnuAnalizadorConsultas->trigger();
    auto* analizador = frmAnalizadorConsultas::SiExiste();
    analizador->txtSQL->EstableceText(QStringLiteral("select 1"));
    // Set before the designer is created; the save expected later creates the table in Tienda.
    NombreNodo = QStringLiteral("Tienda");
    TablaNueva = true;
    auto* diseñador = new frmTabla();
    MuestraFormulario(diseñador);
    diseñador->txtNombreTabla->setText(QStringLiteral("Clientes"));
    // One column written cell by cell into the first row of the field grid; the expected CREATE
    // TABLE shows it as id int NOT NULL.
    const QStringList fila{"", "id", "8", "4", "10", "0", "0"};
    for (int c = 0; c < fila.size(); ++c) diseñador->ArrayCampos->GrabaCelda(0, c, fila[c]);
    const auto segunda = std::make_shared<ConexionGuion>();
    segunda->Responde(bases, QStringList{"name"}, {{"master"}, {"Ventas"}});
    // From here on every new connection is segunda, so the connect to B receives it.
    datos::EstableceFabricaConexiones([segunda] { return segunda; });
    // The explorer lists Tienda's views, from a server that has gone.
    auto* explorador = frmAdministrador::SiExiste();
    explorador->trvBD->Nodes().Item(QStringLiteral("DVTienda")).Selected(true);
    // Any statement containing xtype = 'V' now fails on the first server, so a view listing there
    // shows up as a failure.
    primera->FallaPatron("xtype = 'V'", -2147467259, QStringLiteral("Unknown error"));

    struct Caso {
        int respuesta;
        std::shared_ptr<ConexionGuion> conectada;
        QStringList enPrimera, enSegunda;
    } casos[] = {
        {vb::vbCancel, primera, {}, {}},
        {vb::vbYes, segunda, {"CREATE TABLE Tienda..Clientes (id int   NOT NULL)", "<CommitTrans>"}, {bases, "Use master"}},
    };
    for (const Caso& c : casos) {
        m()->mnuConectar->trigger();
        dialogo = frmConectar::SiExiste();
        Rellena(QStringLiteral("B"), QStringLiteral("sa"), QString());
        // The designer, minimised behind the explorer, comes to the front
        // shown to ask; the explorer coming back lists nothing on the server
        // being left, and shows no box.
        diseñador->Marco()->showMinimized();
        // This activation lists views on A and fails, so its boxes are cleared before the click
        // under test.
        explorador->Activa();  // its own activation does list, and fails
        mensajes.Cajas().clear();
        mensajes.Respuestas = {c.respuesta};
        primera->Enviadas.clear();
        Formulario* alPreguntar = nullptr;
        bool minimizado = true;
        // Runs when the save question appears and records the active child and whether the
        // designer is still minimised.
        mensajes.AlMostrar = [&] {
            alPreguntar = m()->HijaActiva();
            minimizado = diseñador->Minimizado();
        };
        dialogo->cmdConectar->click();
        EXPECT_EQ(alPreguntar, diseñador) << c.respuesta;
        EXPECT_FALSE(minimizado) << c.respuesta;
        EXPECT_EQ(TextosCajas(), QStringList{"¿Desea Guardar los cambios?"}) << c.respuesta;
        mensajes.Cajas().clear();
        // The filter keeps only CREATE, the commit marker and view listings; for Cancel it must be
        // empty, so the explorer listed nothing on A during the switch.
        EXPECT_EQ(primera->Enviadas.filter(QRegularExpression("^(CREATE|<Commit)|xtype = 'V'")), c.enPrimera)
            << c.respuesta;
        EXPECT_EQ(segunda->Enviadas, c.enSegunda) << c.respuesta;
        EXPECT_TRUE(Conexion == c.conectada) << c.respuesta;
        EXPECT_EQ(NombreServidor, c.conectada == primera ? "A" : "B");
        // The explorer and the connect dialog survive only when the program stays on A.
        EXPECT_EQ(frmAdministrador::SiExiste() != nullptr, c.conectada == primera);
        EXPECT_EQ(frmConectar::SiExiste() != nullptr, c.conectada == primera);
    }
    // The analyzer is the same window with its text kept, and item 1 of its list is Ventas, a name
    // that only the second server answers.
    EXPECT_EQ(frmAnalizadorConsultas::SiExiste(), analizador);
    EXPECT_EQ(analizador->txtSQL->Text(), QStringLiteral("select 1"));
    EXPECT_EQ(analizador->cboBD->itemText(1), QStringLiteral("Ventas"));

    // Closing the main window by its frame takes the same path; an explorer
    // newer than the designer closes first, and the designer's save makes
    // no other one on the server being left.
    auto* otro = new frmTabla();
    MuestraFormulario(otro);
    otro->txtNombreTabla->setText(QStringLiteral("Otra"));
    for (int c = 0; c < fila.size(); ++c) otro->ArrayCampos->GrabaCelda(0, c, fila[c]);
    m()->mnuAdministrador->trigger();
    frmAdministrador::SiExiste()->trvBD->Nodes().Item(QStringLiteral("DVVentas")).Selected(true);
    // On the second server both the view listing and the database list now fail, so any listing
    // triggered by the close would appear in the filter below.
    segunda->FallaPatron("xtype = 'V'|sysdatabases", -2147467259, QStringLiteral("Unknown error"));
    frmAdministrador::SiExiste()->Activa();
    mensajes.Cajas().clear();
    segunda->Enviadas.clear();
    mensajes.Respuestas = {vb::vbYes};
    // Closing the frame asks once, and with Yes the second server receives only the CREATE for the
    // second table.
    m()->close();
    EXPECT_EQ(TextosCajas(), QStringList{"¿Desea Guardar los cambios?"});
    EXPECT_EQ(segunda->Enviadas.filter(QRegularExpression("^CREATE|xtype = 'V'|sysdatabases")),
              QStringList{"CREATE TABLE Tienda..Otra (id int   NOT NULL)"});
    ReiniciaBD_SQL();
}
