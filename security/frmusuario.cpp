/*
 * Builds and runs the database-user editor: a name box and two password boxes above a tab control.
 * The first page lists the database roles with ticks; the second lists the objects of the kind
 * picked in cboObjetos, with the user's permissions on each. Form_Load copies NombreObjeto and
 * NombreNodo into Usuario and BaseDatos, looks up the user's own login into LoginUsuario, and
 * marks the roles through PermisosFunciones. Accept either creates the account through CreaCuenta
 * (name box enabled) or changes that login's password, then unloads. A role tick is sent to the
 * server at once, creating the account first when it does not exist yet; marcando_ keeps the
 * window's own ticking from reaching the server.
 */
#include "security/frmusuario.h"

#include "common/funciones.h"
#include "common/globales.h"
#include "common/texto.h"
#include "explorer/frmadministrador.h"
#include "platform/controlpestanas.h"
#include "platform/listacasillas.h"
#include "platform/rejilladatos.h"
#include "platform/servicios.h"
#include "security/cuentas.h"
#include "security/textoscuentas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace textoscuentas;

frmUsuario::frmUsuario() : FormularioUnico(QStringLiteral("frmUsuario"), Clase::Hija) {
    setWindowTitle(QStringLiteral("Usuario"));
    auto* capa = new QGridLayout(this);
    auto etiqueta = [this](const char* nombre, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromUtf8(nombre));
        return l;
    };
    auto caja = [this](const char* nombre) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromUtf8(nombre));
        return t;
    };
    lblUsuario = etiqueta("lblUsuario", QStringLiteral("Usuario:"));
    lblContrasena = etiqueta("lblContraseña", QStringLiteral("Contraseña:"));
    lblConfirmarContrasena = etiqueta("lblConfirmarContraseña", QStringLiteral("Confirmar Contraseña:"));
    txtUsuario = caja("txtUsuario");
    txtUsuario->setMinimumWidth(220);
    txtClave = caja("txtClave");
    txtClave->setEchoMode(QLineEdit::Password);
    txtConfClave = caja("txtConfClave");
    txtConfClave->setEchoMode(QLineEdit::Password);

    // Page 0 holds the roles and page 1 the grants; Form_Load's setCurrentIndex(0) and
    // InicioDePagina's test for page 1 both depend on this order of addTab calls.
    SSTabUsuario = new ControlPestanas(this);
    SSTabUsuario->setObjectName(QStringLiteral("SSTabUsuario"));
    auto* funciones = new QWidget(SSTabUsuario);
    auto* capaFunciones = new QVBoxLayout(funciones);
    fraFunciones = new QGroupBox(QStringLiteral(" Funciones para la base de datos "), funciones);
    fraFunciones->setObjectName(QStringLiteral("fraFunciones"));
    auto* capaMarco = new QVBoxLayout(fraFunciones);
    lstFunciones = new ListaCasillas(fraFunciones);
    lstFunciones->setObjectName(QStringLiteral("lstFunciones"));
    capaMarco->addWidget(lstFunciones);
    capaFunciones->addWidget(fraFunciones);
    auto* permisos = new QWidget(SSTabUsuario);
    auto* capaPermisos = new QGridLayout(permisos);
    lblObjetos = new QLabel(QStringLiteral("Objetos:"), permisos);
    lblObjetos->setObjectName(QStringLiteral("lblObjetos"));
    cboObjetos = new QComboBox(permisos);
    cboObjetos->setObjectName(QStringLiteral("cboObjetos"));
    capaPermisos->addWidget(lblObjetos, 0, 0);
    capaPermisos->addWidget(cboObjetos, 0, 1);
    // Six columns, one for the object name and one for each of the five permission codes that
    // ArrayPermisos keeps before its owner column.
    TDBGridPermisos = new RejillaDatos(6, permisos);
    TDBGridPermisos->setObjectName(QStringLiteral("TDBGridPermisos"));
    capaPermisos->addWidget(TDBGridPermisos, 1, 0, 1, 2);
    capaPermisos->setRowStretch(1, 1);
    capaPermisos->setColumnStretch(1, 1);
    // Runs only after TDBGridPermisos exists, because it sets up that grid's columns and events.
    PreparaRejillaPermisos();
    SSTabUsuario->addTab(funciones, QStringLiteral("Funciones"));
    SSTabUsuario->addTab(permisos, QStringLiteral("Permisos"));

    capa->addWidget(lblUsuario, 0, 0);
    capa->addWidget(txtUsuario, 0, 1);
    capa->addWidget(lblContrasena, 1, 0);
    capa->addWidget(txtClave, 1, 1);
    capa->addWidget(lblConfirmarContrasena, 2, 0);
    capa->addWidget(txtConfClave, 2, 1);
    capa->addWidget(SSTabUsuario, 3, 0, 1, 2);
    // Fills cmdAceptar and cmdCancelar through its reference arguments, and the connect calls
    // below need both pointers set.
    auto* botones = BotonesAceptarCancelar(this, cmdAceptar, cmdCancelar);
    capa->addLayout(botones, 4, 0, 1, 2);
    resize(sizeHint());

    ConectaSalidaCampo(txtUsuario);
    ConectaSalidaCampo(txtClave);
    ConectaSalidaCampo(txtConfClave);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmUsuario::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmUsuario::cmdCancelar_Click);
    // Every tick reaches the handler, including ticks the window sets itself; the handler drops
    // those while marcando_ is true.
    connect(lstFunciones, &ListaCasillas::ItemCheck, this, &frmUsuario::lstFunciones_ItemCheck);
    // A pick in the list, also of the item already shown; the window's own
    // selection calls the handler itself.
    connect(cboObjetos, &QComboBox::activated, this, [this](int) { cboObjetos_Click(); });
}

// When the open window works on the requested user of the requested database, Instancia returns it
// unchanged. Otherwise that window is unloaded first, so Instancia yields a window that loads for
// the current NombreNodo and NombreObjeto.
frmUsuario* frmUsuario::ParaObjeto() {
    frmUsuario* abierta = SiExiste();
    if (abierta && !abierta->TrabajaEn(NombreNodo, NombreObjeto)) abierta->Unload();
    return Instancia();
}

// The database must match first, and then the mode decides. While the name box is enabled, the
// window is for a user still to be created and matches only "". Once disabled, it matches only the
// exact stored name. For example, a window on "ana" asked for "" answers false.
bool frmUsuario::TrabajaEn(const QString& baseDatos, const QString& usuario) const {
    if (baseDatos != BaseDatos) return false;
    return txtUsuario->isEnabled() ? usuario.isEmpty() : usuario == Usuario;
}

void frmUsuario::Form_Load() {
    Atrapa("Form_Load", [&] {
        SSTabUsuario->setCurrentIndex(0);
        // Read once here; later changes to NombreObjeto reach an open window only through
        // ParaObjeto's choice.
        Usuario = NombreObjeto;
        txtUsuario->setText(NombreObjeto);
        setWindowTitle(QStringLiteral("Usuario [ ") + NombreObjeto + QStringLiteral(" ]"));
        BaseDatos = NombreNodo;
        PunteroRaton(vb::vbHourglass);
        // Items 0 to 2 are procedures, tables and views in the current language.
        ConIdioma(QStringLiteral("Procedimientos|Tablas|Vistas"), QStringLiteral("Procedures|Tables|Views"),
                  [&](const QString& t) { cboObjetos->addItems(t.split(u'|')); });
        if (cboObjetos->count() > 1) {
            // setCurrentIndex does not emit activated, so the tables are loaded here by calling
            // the handler directly.
            cboObjetos->setCurrentIndex(1);
            cboObjetos_Click();
        }
        // The user's own login, whatever its name: its password is the one
        // Accept changes and its roles are the ones the list shows.
        LoginUsuario.clear();
        // A new user has no login to look up, so LoginUsuario stays "" and Accept will refuse any
        // password change for it.
        if (!NombreObjeto.isEmpty()) {
            datos::Recordset rs;
            if (CreaRecordset(Conexion, rs, LoginDelUsuario(BaseDatos, NombreObjeto)) && rs.RecordCount() > 0)
                LoginUsuario = rs.Fields(0).Texto();
        }
        PermisosFunciones(BaseDatos);
        // This sets the window's mode: enabled only when the window opened for a new user.
        txtUsuario->setEnabled(NombreObjeto.isEmpty());
        PunteroRaton(vb::vbDefault);
    });
}

void frmUsuario::Form_Activate() {
    Atrapa("Form_Activate", [&] {
        AEsquina();
        PonIdioma();
    });
}

// The grants start at their grid: a key in the list of kinds reads the
// other kind's objects at once.
QWidget* frmUsuario::InicioDePagina(const QTabWidget* pestanas, int pagina) {
    // Only the grants page has a starting control of its own; nullptr leaves every other page to
    // the default.
    return pestanas == SSTabUsuario && pagina == 1 ? TDBGridPermisos : nullptr;
}

void frmUsuario::PonIdioma() {
    Atrapa("PonIdioma", [&] {
        // Any language other than 0 or 1 leaves all the texts as they are.
        if (Idioma != 0 && Idioma != 1) return;
        const bool es = Idioma == 0;
        // Uses Usuario, so after a tick creates the account the title shows the new name at the
        // next activation.
        setWindowTitle((es ? QStringLiteral("Usuario [ ") : QStringLiteral("User [ ")) + Usuario +
                       QStringLiteral(" ]"));
        cmdAceptar->setText(es ? QStringLiteral("&Aceptar") : QStringLiteral("&Accept"));
        cmdCancelar->setText(es ? QStringLiteral("&Cancelar") : QStringLiteral("&Cancel"));
        lblUsuario->setText(es ? QStringLiteral("Usuario:") : QStringLiteral("User:"));
        lblContrasena->setText(es ? QStringLiteral("Contraseña:") : QStringLiteral("Password:"));
        lblConfirmarContrasena->setText(es ? QStringLiteral("Confirmar Contraseña:")
                                           : QStringLiteral("Confirm Password:"));
        lblObjetos->setText(es ? QStringLiteral("Objetos:") : QStringLiteral("Objets:"));
        fraFunciones->setTitle(es ? QStringLiteral(" Funciones para la base de datos ")
                                  : QStringLiteral(" Database functions "));
        SSTabUsuario->setTabText(0, es ? QStringLiteral("Funciones") : QStringLiteral("Functions"));
        SSTabUsuario->setTabText(1, es ? QStringLiteral("Permisos") : QStringLiteral("Grants"));
        TDBGridPermisos->Columns(0).Caption(es ? QStringLiteral("Nombre") : QStringLiteral("Name"));
    });
}

bool frmUsuario::Comprobar() {
    bool correcto = false;
    // correcto starts false, so the answer is true only when CajasValidas returns true inside
    // Atrapa.
    Atrapa("Comprobar", [&] { correcto = cuentas::CajasValidas(txtUsuario, txtClave, txtConfClave); });
    return correcto;
}

// The login is looked up or created first, its default database is set next, and database access
// is granted last. Returns false only when a lookup cannot be read.
bool frmUsuario::CreaCuenta() {
    const QString nombre = txtUsuario->text();
    const QString clave = txtClave->text();
    // sp_addlogin and sp_grantdbaccess cannot run inside a transaction, so
    // each step looks first and a retry skips what the last try created.
    datos::Recordset rs;
    if (!CreaRecordset(Conexion, rs, BuscaLogin(nombre))) return false;
    // Whether the login of this name is the one this window created: only
    // then is its password the window's to change once the user exists.
    bool propio = false;
    // No login of that name exists, so one is created with the typed password and the window's
    // database, and the window remembers the name.
    if (rs.RecordCount() < 1) {
        Conexion->Execute(AnadeLogin(nombre, clave, BaseDatos));
        loginCreado_ = nombre;
        propio = true;
    } else {
        // The catalog matched the typed name to a login; it is this window's
        // own only when it carries the name the window created it with. A
        // name typed since finds another login, which stays untouched.
        propio = !loginCreado_.isEmpty() && rs.Fields(QStringLiteral("name")).Texto() == loginCreado_;
    }
    // Runs both for a login just created and for one found, so a retry after a failure still sets
    // the default database.
    Conexion->Execute(BaseDefecto(nombre, BaseDatos));
    if (!CreaRecordset(Conexion, rs, BuscaUsuario(BaseDatos, nombre))) return false;
    // Only when the database has no user of that name: the switch to BaseDatos has to come before
    // the grant so the grant applies there.
    if (rs.RecordCount() < 1) {
        Conexion->Execute(Usa(BaseDatos));
        Conexion->Execute(DaAcceso(nombre));
    }
    frmAdministrador::Instancia()->MuestraUsuarios(BaseDatos);
    // Leaving the box enabled when the login belongs to someone else keeps the window in create
    // mode, so the next action checks again.
    if (propio) txtUsuario->setEnabled(false);
    return true;
}

void frmUsuario::cmdAceptar_Click() {
    Atrapa("cmdAceptar_Click", [&] {
        const QString clave = txtClave->text();
        // Create mode: after a successful check and creation the window closes. On any failure it
        // stays open with its text.
        if (txtUsuario->isEnabled()) {
            if (!Comprobar()) return;
            if (!CreaCuenta()) return;
            Unload();
            return;
        }
        const auto cambio = cuentas::CompruebaCambioClave(txtClave, txtConfClave);
        // Any outcome other than Rechazado or Cambia means the password boxes ask for no change,
        // so the window just closes.
        if (cambio == cuentas::CambioClave::Rechazado) return;
        if (cambio == cuentas::CambioClave::Cambia) {
            // Only a login named like the user is this user's to change.
            if (LoginUsuario != Usuario) {
                MensajeUsuario(QStringLiteral("No se puede cambiar la contraseña de este usuario."),
                               QStringLiteral("This user's password cannot be changed."));
                return;
            }
            Conexion->Execute(CambiaClave(ClaveAnterior, clave, txtUsuario->text()));
        }
        Unload();
    });
}

void frmUsuario::cmdCancelar_Click() {
    Atrapa("cmdCancelar_Click", [&] { Unload(); });
}

void frmUsuario::CapturaFunciones(const QString& NombreUsuario) {
    // The list always holds every role from Roles(), whatever the user.
    Q_UNUSED(NombreUsuario);
    Atrapa("CapturaFunciones", [&] {
        datos::Recordset rs;
        if (!CreaRecordset(Conexion, rs, Roles())) return;
        // The previous flag is restored rather than cleared, so a call from PermisosFunciones,
        // which has already set it, keeps it true until that caller ends.
        const bool antes = marcando_;
        marcando_ = true;
        lstFunciones->Clear();
        while (!rs.Eof()) {
            lstFunciones->AddItem(rs.Fields(QStringLiteral("Name")).Texto());
            rs.MoveNext();
        }
        marcando_ = antes;
    });
}

void frmUsuario::PermisosFunciones(const QString& NombreBD) {
    // The flag is set before the list is rebuilt and ticked and restored outside Atrapa, so the
    // ticks MarcaRoles sets are never sent, even when a step fails.
    const bool antes = marcando_;
    marcando_ = true;
    Atrapa("PermisosFunciones", [&] {
        CapturaFunciones(Usuario);
        // For a database named "Ventas" this gives "Ventas..".
        PrefijoBD = NombreBD + QStringLiteral("..");
        // No login of its own: the user is only in public.
        cuentas::MarcaRoles(lstFunciones, LoginUsuario, NombreBD);
    });
    marcando_ = antes;
}

// Example: a tick on "ana" found an existing login not created here, so the box stayed enabled and
// Usuario is "ana". After the user types "luis", the window reloads luis's roles and objects and
// the tick in course is dropped.
bool frmUsuario::LeeOtraCuenta() {
    const QString nombre = txtUsuario->text();
    // Usuario is "" until a tick has acted on an account of the typed name.
    if (!txtUsuario->isEnabled() || Usuario.isEmpty() || nombre == Usuario) return false;
    Usuario = nombre;
    LoginUsuario = nombre;
    PermisosFunciones(BaseDatos);
    CargaObjetos();
    return true;
}

void frmUsuario::lstFunciones_ItemCheck(int Item) {
    // Ignored while the window ticks the list itself, before the window is shown, and when the
    // display has just switched to another account.
    if (marcando_ || !Mostrado() || LeeOtraCuenta()) return;
    bool enviado = false;
    bool marcado = false;
    Atrapa("lstFunciones_ItemCheck", [&] {
        marcado = lstFunciones->Selected(Item);
        if (txtUsuario->isEnabled()) {
            if (!Comprobar()) return;
            if (!CreaCuenta()) return;
            // The window now works on the created name, so TrabajaEn and later ticks use it.
            NombreObjeto = txtUsuario->text();
            Usuario = txtUsuario->text();
            LoginUsuario = Usuario;
        }
        Conexion->Execute(QStringLiteral(" use ") + NombreSQL(BaseDatos));
        const QString rol = lstFunciones->List(Item);
        Conexion->Execute(marcado ? AnadeAlRol(rol, Usuario) : QuitaDelRol(rol, Usuario));
        // Set only after the role statement returned, so a failure in the check, the creation or
        // either statement leaves it false.
        enviado = true;
    });
    // A tick the server did not take goes back as it was.
    if (!enviado && Item >= 0 && Item < lstFunciones->ListCount()) lstFunciones->PonSinAviso(Item, !marcado);
}
