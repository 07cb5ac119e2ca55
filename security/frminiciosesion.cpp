/*
 * Edits one server login: its name and password in boxes, its access to each database as ticks in
 * a grid, and its roles in the database under the grid's cursor in a checked list. Each tick is
 * sent to the server at once as a statement for that database, and a tick the server refuses is
 * put back. While the name box is still enabled, the login does not exist yet: the first access
 * tick creates it, or Accept does. Cargando keeps ticks made while the lists are filled from being
 * sent, and cuenta_ holds the login the grid was read for.
 */
#include "security/frminiciosesion.h"

#include "common/funciones.h"
#include "common/globales.h"
#include "common/texto.h"
#include "explorer/frmadministrador.h"
#include "platform/listacasillas.h"
#include "platform/rejilladatos.h"
#include "platform/servicios.h"
#include "security/cuentas.h"
#include "security/textoscuentas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace textoscuentas;

frmInicioSesion::frmInicioSesion() : FormularioUnico(QStringLiteral("frmInicioSesion"), Clase::Hija) {
    setWindowTitle(QStringLiteral("Inicio Sesion"));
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

    fraAccesoBD = new QGroupBox(QStringLiteral(" Acceso a base de datos "), this);
    fraAccesoBD->setObjectName(QStringLiteral("fraAccesoBD"));
    auto* capaAcceso = new QVBoxLayout(fraAccesoBD);
    // Columns 0 to 2 hold the access tick, the database name and a user cell that CapturaBaseDatos
    // leaves empty; column 3 stays hidden.
    TDBGridBaseDatos = new RejillaDatos(4, fraAccesoBD);
    TDBGridBaseDatos->setObjectName(QStringLiteral("TDBGridBaseDatos"));
    capaAcceso->addWidget(TDBGridBaseDatos);
    TDBGridBaseDatos->Columns(0).Caption(QString());
    TDBGridBaseDatos->Columns(0).CasillaVerificacion(true);
    TDBGridBaseDatos->Columns(1).Caption(QStringLiteral("Base de datos"));
    TDBGridBaseDatos->Columns(2).Caption(QStringLiteral("Usuario"));
    // Only the access is edited here: the database and the user are shown.
    TDBGridBaseDatos->Columns(1).Locked(true);
    TDBGridBaseDatos->Columns(2).Locked(true);
    TDBGridBaseDatos->Columns(3).Visible(false);

    fraFunciones = new QGroupBox(QStringLiteral(" Funciones para la base de datos "), this);
    fraFunciones->setObjectName(QStringLiteral("fraFunciones"));
    auto* capaFunciones = new QVBoxLayout(fraFunciones);
    lstFunciones = new ListaCasillas(fraFunciones);
    lstFunciones->setObjectName(QStringLiteral("lstFunciones"));
    capaFunciones->addWidget(lstFunciones);

    capa->addWidget(lblUsuario, 0, 0);
    capa->addWidget(txtUsuario, 0, 1);
    capa->addWidget(lblContrasena, 1, 0);
    capa->addWidget(txtClave, 1, 1);
    capa->addWidget(lblConfirmarContrasena, 2, 0);
    capa->addWidget(txtConfClave, 2, 1);
    capa->addWidget(fraAccesoBD, 3, 0, 1, 2);
    capa->addWidget(fraFunciones, 4, 0, 1, 2);
    auto* botones = BotonesAceptarCancelar(this, cmdAceptar, cmdCancelar);
    capa->addLayout(botones, 5, 0, 1, 2);
    resize(sizeHint());

    ConectaSalidaCampo(txtUsuario);
    ConectaSalidaCampo(txtClave);
    ConectaSalidaCampo(txtConfClave);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmInicioSesion::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmInicioSesion::cmdCancelar_Click);
    connect(lstFunciones, &ListaCasillas::ItemCheck, this, &frmInicioSesion::lstFunciones_ItemCheck);
    // The grid calls these hooks; each lambda drops the arguments its handler has no use for.
    TDBGridBaseDatos->BeforeColEdit = [this](int c, int, int& cancel) { TDBGridBaseDatos_BeforeColEdit(c, cancel); };
    TDBGridBaseDatos->BeforeColUpdate = [this](int c, const QString& v, int& cancel) {
        TDBGridBaseDatos_BeforeColUpdate(c, v, cancel);
    };
    TDBGridBaseDatos->AfterColUpdate = [this](int c) { TDBGridBaseDatos_AfterColUpdate(c); };
    TDBGridBaseDatos->RowColChange = [this](int, int) { TDBGridBaseDatos_RowColChange(); };
}

// An open form that works on another login is unloaded first, so the form Instancia() gives back
// does not show a different login.
frmInicioSesion* frmInicioSesion::ParaObjeto() {
    frmInicioSesion* abierta = SiExiste();
    if (abierta && !abierta->TrabajaEn(NombreObjeto)) abierta->Unload();
    return Instancia();
}

bool frmInicioSesion::TrabajaEn(const QString& login) const {
    // The name box is locked once the login exists, so it names the login.
    return txtUsuario->isEnabled() ? login.isEmpty() : login == txtUsuario->text();
}

// NombreObjeto names the login to edit and is empty for a new one. Cargando is cleared outside
// Atrapa, so it is cleared even when the body stops early; while it is set, ticks raised by
// filling the lists send nothing.
void frmInicioSesion::Form_Load() {
    Atrapa("Form_Load", [&] {
        txtUsuario->setText(NombreObjeto);
        PunteroRaton(vb::vbHourglass);
        Cargando = true;
        CapturaBaseDatos(txtUsuario->text());
        CapturaFunciones(txtUsuario->text());
        // A failed database query leaves no array; an empty one still gives the grid something to
        // bind.
        if (!ArrayBaseDatos) ArrayBaseDatos = std::make_shared<GridDataArray>();
        TDBGridBaseDatos->MatrizEnlazada(ArrayBaseDatos);
        TDBGridBaseDatos->Reenlaza();
        txtUsuario->setEnabled(NombreObjeto.isEmpty());
        cuenta_ = NombreObjeto;
        // hayCuenta_ stays false for a new login, so LeeOtraCuenta rereads nothing until
        // AfterColUpdate records a login.
        hayCuenta_ = !NombreObjeto.isEmpty();
        // The role list is that of the database under the cursor, as after
        // any move of the cursor: a tick then acts on the roles it shows.
        if (ArrayBaseDatos->Filas() > 0) TDBGridBaseDatos_RowColChange();
        PunteroRaton(vb::vbDefault);
    });
    Cargando = false;
}

void frmInicioSesion::Form_Activate() {
    Atrapa("Form_Activate", [&] {
        AEsquina();
        PonIdioma();
    });
}

// Only Idioma 0 (Spanish texts) and 1 (English texts) change the captions; any other value leaves
// them as they are.
void frmInicioSesion::PonIdioma() {
    Atrapa("PonIdioma", [&] {
        if (Idioma != 0 && Idioma != 1) return;
        const bool es = Idioma == 0;
        setWindowTitle(QStringLiteral("Inicio Sesion"));
        cmdAceptar->setText(es ? QStringLiteral("&Aceptar") : QStringLiteral("&Accept"));
        cmdCancelar->setText(es ? QStringLiteral("&Cancelar") : QStringLiteral("&Cancel"));
        lblUsuario->setText(es ? QStringLiteral("Usuario:") : QStringLiteral("User:"));
        lblContrasena->setText(es ? QStringLiteral("Contraseña:") : QStringLiteral("Password:"));
        lblConfirmarContrasena->setText(es ? QStringLiteral("Confirmar Contraseña:")
                                           : QStringLiteral("Confirm Password:"));
        fraAccesoBD->setTitle(es ? QStringLiteral(" Acceso a base de datos ") : QStringLiteral(" Database Access "));
        fraFunciones->setTitle(es ? QStringLiteral(" Funciones para la base de datos ")
                                  : QStringLiteral(" Database functions "));
    });
}

// One row per database on the server, in name order: column 0 is "-1" where the login has access
// and "0" otherwise, and column 1 is the name. An empty name runs no access query, so every row
// comes out unticked.
void frmInicioSesion::CapturaBaseDatos(const QString& NombreUsuario) {
    Atrapa("CapturaBaseDatos", [&] {
        datos::Recordset rs;
        if (!CreaRecordset(Conexion, rs, QStringLiteral("Select name from master.dbo.sysdatabases order by name")))
            return;
        if (!ArrayBaseDatos) ArrayBaseDatos = std::make_shared<GridDataArray>();
        ArrayBaseDatos->Redimensiona(0, int(rs.RecordCount()), 0, 3);
        for (int i = 0; !rs.Eof(); ++i, rs.MoveNext()) {
            const QString base = rs.Fields(QStringLiteral("name")).Texto();
            ArrayBaseDatos->GrabaCelda(i, 1, base);
            // PrefijoBD ends up naming the last database read; PermisosFunciones sets it again for
            // the chosen row.
            PrefijoBD = base + QStringLiteral("..");
            // Access is a user named like the login that belongs to it; a
            // user of that name belonging to another login is not access.
            bool acceso = false;
            if (!NombreUsuario.isEmpty()) {
                datos::Recordset usuario;
                acceso = CreaRecordset(Conexion, usuario, AccesoLogin(base, NombreUsuario)) &&
                         usuario.RecordCount() > 0;
            }
            ArrayBaseDatos->GrabaCelda(i, 0, acceso ? QStringLiteral("-1") : QStringLiteral("0"));
            ArrayBaseDatos->GrabaCelda(i, 2, QString());
        }
    });
}

void frmInicioSesion::CapturaFunciones(const QString& NombreUsuario) {
    Q_UNUSED(NombreUsuario);
    Atrapa("CapturaFunciones", [&] {
        datos::Recordset rs;
        // A failed query returns before the list is cleared, so the roles shown before stay.
        if (!CreaRecordset(Conexion, rs, Roles())) return;
        lstFunciones->Clear();
        while (!rs.Eof()) {
            lstFunciones->AddItem(rs.Fields(QStringLiteral("Name")).Texto());
            rs.MoveNext();
        }
    });
}

bool frmInicioSesion::Comprobar() {
    bool correcto = false;
    Atrapa("Comprobar", [&] { correcto = cuentas::CajasValidas(txtUsuario, txtClave, txtConfClave); });
    return correcto;
}

void frmInicioSesion::PermisosFunciones(const QString& NombreBD) {
    // Cargando is set around the reload, so any ticks MarcaRoles puts on the list are not sent
    // back to the server through lstFunciones_ItemCheck.
    Cargando = true;
    Atrapa("PermisosFunciones", [&] {
        const QString login = txtUsuario->text();
        CapturaFunciones(login);
        PrefijoBD = NombreBD + QStringLiteral("..");
        cuentas::MarcaRoles(lstFunciones, login, NombreBD);
    });
    Cargando = false;
}

// True when the grid was read for another name than the box now holds. In that case access and
// roles are reread for the new name, and the caller drops its action, which was aimed at the old
// rows. Example: cuenta_ a and box b give a reread and true.
bool frmInicioSesion::LeeOtraCuenta() {
    const QString login = txtUsuario->text();
    if (!hayCuenta_ || login == cuenta_) return false;
    cuenta_ = login;
    Cargando = true;
    CapturaBaseDatos(login);
    TDBGridBaseDatos->Reenlaza();
    Cargando = false;
    TDBGridBaseDatos_RowColChange();
    return true;
}

void frmInicioSesion::lstFunciones_ItemCheck(int Item) {
    if (Cargando || LeeOtraCuenta()) return;
    // enviado turns true only once both statements have returned, so a failure in either one puts
    // the tick back.
    bool enviado = false;
    bool marcado = false;
    Atrapa("lstFunciones_ItemCheck", [&] {
        marcado = lstFunciones->Selected(Item);
        const QString login = txtUsuario->text();
        const QString rol = lstFunciones->List(Item);
        // Role statements act on the database of the grid's current row, so that database is
        // selected first.
        Conexion->Execute(UsaBase(TDBGridBaseDatos->Columns(1).Value()));
        Conexion->Execute(marcado ? AnadeAlRolLogin(rol, login) : QuitaDelRolLogin(rol, login));
        enviado = true;
    });
    // A tick the server did not take goes back as it was.
    if (!enviado && Item >= 0 && Item < lstFunciones->ListCount()) lstFunciones->PonSinAviso(Item, !marcado);
}

bool frmInicioSesion::FilaSinBase() const {
    // The empty last row is no database: it has no access to give and no
    // roles, however it became the current row.
    return Trim(TDBGridBaseDatos->Columns(1).Value()).isEmpty();
}

void frmInicioSesion::TDBGridBaseDatos_RowColChange() {
    // Reports nothing itself: PermisosFunciones reports its own failures.
    try {
        // A row without access ("0") has no roles to show, so the list is only emptied.
        if (FilaSinBase() || TDBGridBaseDatos->Columns(0).Value() == QLatin1String("0")) lstFunciones->Clear();
        else PermisosFunciones(TDBGridBaseDatos->Columns(1).Value());
    } catch (const ErrorEjecucion&) {
    }
}

void frmInicioSesion::TDBGridBaseDatos_BeforeColEdit(int ColIndex, int& Cancel) {
    Q_UNUSED(ColIndex);
    // The edit is refused unless the body reaches its end: the row must name a database, and the
    // grid must belong to the login in the box.
    Cancel = 1;
    Atrapa("TDBGridBaseDatos_BeforeColEdit", [&] {
        if (FilaSinBase() || LeeOtraCuenta()) return;
        Cancel = 0;
    });
}

void frmInicioSesion::TDBGridBaseDatos_BeforeColUpdate(int ColIndex, const QString& OldValue, int& Cancel) {
    Q_UNUSED(ColIndex);
    // Kept before anything else, so AfterColUpdate can put the cell back when the server refuses
    // the change.
    anterior_ = OldValue;
    // With the name box locked, the login exists and the update goes on untouched.
    if (!txtUsuario->isEnabled()) return;
    // Until the login exists, any failure on the way drops the edit.
    Cancel = 1;
    Atrapa("TDBGridBaseDatos_BeforeColUpdate", [&] {
        if (!Comprobar()) return;
        const QString nombre = txtUsuario->text();
        datos::Recordset rs;
        if (!CreaRecordset(Conexion, rs, BuscaLogin(nombre))) return;
        // No such login yet: it is created with the typed password, its name is locked, and
        // frmAdministrador is told through Muestra_InicioSesion. An existing login of that name is
        // used as it is.
        if (rs.RecordCount() < 1) {
            Conexion->Execute(AnadeLoginSinBase(nombre, txtClave->text()));
            txtUsuario->setEnabled(false);
            frmAdministrador::Instancia()->Muestra_InicioSesion();
        }
        Cancel = 0;
    });
}

void frmInicioSesion::TDBGridBaseDatos_AfterColUpdate(int ColIndex) {
    Q_UNUSED(ColIndex);
    // Nothing is sent while the form is not shown.
    if (!Mostrado()) return;
    const bool hecho = Atrapa("TDBGridBaseDatos_AfterColUpdate", [&] {
        const QString login = txtUsuario->text();
        const QString base = TDBGridBaseDatos->Columns(1).Value();
        // Recording the login makes later ticks check it through LeeOtraCuenta.
        cuenta_ = login;
        hayCuenta_ = true;
        Conexion->Execute(UsaBase(base));
        // "0" is the unticked value CapturaBaseDatos writes. Unticking removes the access and
        // empties the role list; ticking grants the access and reads the roles.
        if (TDBGridBaseDatos->Columns(0).Value() == QLatin1String("0")) {
            Conexion->Execute(QuitaAccesoLogin(login));
            lstFunciones->Clear();
        } else {
            Conexion->Execute(DaAccesoLogin(login));
            PermisosFunciones(base);
        }
    });
    // A change the server refused is put back in the cell.
    if (!hecho) {
        try {
            TDBGridBaseDatos->Columns(0).Value(anterior_);
            TDBGridBaseDatos->RefrescaFila();
        } catch (const ErrorEjecucion&) {
        }
    }
}

void frmInicioSesion::cmdAceptar_Click() {
    Atrapa("cmdAceptar_Click", [&] {
        const QString nombre = txtUsuario->text();
        const QString clave = txtClave->text();
        // An enabled name box means a new login: it is created with the typed password and the
        // form closes. Invalid boxes keep the form open.
        if (txtUsuario->isEnabled()) {
            if (!Comprobar()) return;
            Conexion->Execute(AnadeLoginSinBase(nombre, clave));
            frmAdministrador::Instancia()->Muestra_InicioSesion();
            Unload();
            return;
        }
        // For an existing login CompruebaCambioClave decides: Rechazado keeps the form open,
        // Cambia sends the new password with ClaveAnterior, and any other answer closes the form
        // without a statement.
        const auto cambio = cuentas::CompruebaCambioClave(txtClave, txtConfClave);
        if (cambio == cuentas::CambioClave::Rechazado) return;
        if (cambio == cuentas::CambioClave::Cambia) Conexion->Execute(CambiaClave(ClaveAnterior, clave, nombre));
        Unload();
    });
}

void frmInicioSesion::cmdCancelar_Click() {
    Atrapa("cmdCancelar_Click", [&] { Unload(); });
}
