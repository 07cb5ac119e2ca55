/*
 * Builds the explorer window: a splitter holding the server tree and, to its right, the object
 * list with a count label beneath it. A click on a tree folder runs ListaNodo, which sets
 * PrefijoBD and calls one of the list procedures. Tables, views and procedures share one statement
 * shape through ListaObjetos, and FuenteObjetos reads their rows in place from the result; users
 * and logins are added item by item. Every change to what is shown (tree selection, list
 * selection, list reset, frame state, active window) runs GestionMenu, which enables each database
 * menu item through Aplica over ClaveMostrada. Handlers run their bodies under Atrapa, and those
 * that set the mouse pointer put it back whether or not the body failed.
 */
#include "explorer/frmadministrador.h"

#include "common/funciones.h"
#include "common/menusprincipales.h"
#include "common/texto.h"
#include "explorer/consolasql.h"
#include "explorer/imagenesexplorador.h"
#include "platform/arbolnodos.h"
#include "platform/listaelementos.h"
#include "platform/raton.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The list's headers of the tables, procedures and views lists.
void EncabezadosObjetos(ListaElementos* lista) {
    // Idioma 0 gives the Spanish headers and 1 the English ones; any other value leaves the
    // headers as they were.
    if (Idioma == 0) {
        lista->Encabezado(1, QStringLiteral("Nombre"));
        lista->Encabezado(2, QStringLiteral("Propietario"));
        lista->Encabezado(3, QStringLiteral("Usuario"));
        lista->Encabezado(4, QStringLiteral("Fecha creación"));
    } else if (Idioma == 1) {
        lista->Encabezado(1, QStringLiteral("Name"));
        lista->Encabezado(2, QStringLiteral("Owner"));
        lista->Encabezado(3, QStringLiteral("User"));
        lista->Encabezado(4, QStringLiteral("Creation Date"));
    }
}

// " Tablas 12 elementos" / " Tables 12 elements".
void PonDetalle(QLabel* etiqueta, const QString& palabraEs, const QString& palabraEn, qsizetype cuenta) {
    // The count is formatted once and placed into both texts, which go to ConIdioma together with
    // the label's setter.
    const QString n = QString::number(cuenta);
    ConIdioma(u' ' + palabraEs + u' ' + n + QStringLiteral(" elementos"),
              u' ' + palabraEn + u' ' + n + QStringLiteral(" elements"),
              [etiqueta](const QString& t) { etiqueta->setText(t); });
}

// The end of the tables, views and procedures statements, after the select list.
QString DesdeObjetos(const QString& filtro) {
    // The filter must begin with a where clause, because the join is appended with "and". For
    // example, " where t.xtype = 'P'" gives " from <prefix>sysobjects t,<prefix>sysusers u where
    // t.xtype = 'P' and u.uid = t.uid order by t.name".
    return QStringLiteral(" from ") + PrefijoBD + QStringLiteral("sysobjects t,") + PrefijoBD +
           QStringLiteral("sysusers u") + filtro + QStringLiteral(" and u.uid = t.uid") +
           QStringLiteral(" order by t.name");
}

// The rows of a tables, views or procedures list, read in place from the
// result of its statement: name, owner, the kind of object and the creation
// date. A table or procedure is keyed by its letter and its row; a view by
// its letter and its quoted owner and name.
class FuenteObjetos : public FuenteElementos {
public:
    // The four field names are resolved to column positions once, so each cell is read by index
    // instead of by name. The source keeps a shared pointer to the recordset's data, so it can
    // still read the rows after rs goes out of scope in ListaObjetos.
    FuenteObjetos(const datos::Recordset& rs, QChar letra, bool vistas)
        : datos_(rs.Datos()), letra_(letra), vistas_(vistas) {
        // The order fixes the field numbers used by Texto: 0 name, 1 owner, 2 kind (category for
        // views, xtype otherwise), 3 creation date.
        const QString campos[] = {QStringLiteral("tabla"), QStringLiteral("usuario"),
                                  vistas ? QStringLiteral("categoria") : QStringLiteral("tipo"),
                                  QStringLiteral("fecha")};
        for (int c = 0; c < 4; ++c) {
            // On an empty result no field is touched, because no row will ever be read.
            if (!rs.Eof()) rs.Fields(campos[c]);  // a missing field fails as the recordset fails it
            columnas_[c] = datos_->indexOf(campos[c]);
        }
        // The kind labels are fixed in the language of the moment. conMarca_ is set only for
        // languages 0 and 1, so any other language leaves the kind column blank.
        usuario_ = Idioma == 0 ? QStringLiteral("Usuario") : QStringLiteral("User");
        vistaUsuario_ = Idioma == 0 ? QStringLiteral("Usiario") : QStringLiteral("User");
        sistema_ = Idioma == 0 ? QStringLiteral("Sistema") : QStringLiteral("Sistem");
        conMarca_ = Idioma == 0 || Idioma == 1;
    }

    int Cuenta() const override { return int(datos_->rowCount()); }

    // For example, the third row of a tables list is keyed "T2". A view named X owned by dbo is
    // keyed "V" + NombreSQL("dbo") + "." + NombreSQL("X").
    QString Clave(int fila) const override {
        if (!vistas_) return letra_ + QString::number(fila);
        return letra_ + NombreSQL(Texto(fila, 1)) + u'.' + NombreSQL(Texto(fila, 0));
    }

    // Columns 0, 1 and 3 show the name, owner and date as read, and columns from 4 on are blank.
    // Column 2 maps the kind. For views, a category of "0" is a user view and any other value is a
    // system view. For tables and procedures, "U" is user, "S" is system and anything else is
    // blank. The value is trimmed first, so a padded "U " still matches.
    QString Celda(int fila, int columna) const override {
        if (columna != 2) return columna < 4 ? Texto(fila, columna) : QString();
        if (!conMarca_) return QString();
        const QString marca = Trim(Texto(fila, 2));
        if (vistas_) return marca == QLatin1String("0") ? vistaUsuario_ : sistema_;
        if (marca == QLatin1String("U")) return usuario_;
        if (marca == QLatin1String("S")) return sistema_;
        return QString();
    }

private:
    // Reads a cell by row and by the field number resolved in the constructor.
    QString Texto(int fila, int campo) const { return datos_->text(fila, columnas_[campo]); }

    std::shared_ptr<const datos::ResultSet> datos_;
    // Column positions of tabla, usuario, tipo or categoria, and fecha, in that order.
    int columnas_[4] = {};
    QChar letra_;
    bool vistas_;
    bool conMarca_;
    QString usuario_, vistaUsuario_, sistema_;
};

}  // namespace

// The list headers set here are Spanish; Form_Load sets them again by the language.
frmAdministrador::frmAdministrador() : FormularioUnico(QStringLiteral("frmAdministrador"), Clase::Hija) {
    setWindowTitle(QStringLiteral("Administrador"));
    CargaImagenesExplorador(ImageList1);

    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(2, 2, 2, 2);
    divisor_ = new QSplitter(Qt::Horizontal, this);
    divisor_->setObjectName(QStringLiteral("divisor"));
    divisor_->setChildrenCollapsible(false);

    trvBD = new ArbolNodos(divisor_);
    trvBD->setObjectName(QStringLiteral("trvBD"));
    trvBD->ImageList(&ImageList1);
    trvBD->setMinimumWidth(160);

    auto* derecha = new QWidget(divisor_);
    auto* capaDerecha = new QVBoxLayout(derecha);
    capaDerecha->setContentsMargins(0, 0, 0, 0);
    capaDerecha->setSpacing(2);
    // Encabezado counts columns from 1, while the header's sections count from 0. Section 0 is
    // therefore the name column.
    ltvTablas = new ListaElementos(4, derecha);
    ltvTablas->setObjectName(QStringLiteral("ltvTablas"));
    ltvTablas->Encabezado(1, QStringLiteral("Nombre"));
    ltvTablas->Encabezado(2, QStringLiteral("Propietario"));
    ltvTablas->Encabezado(3, QStringLiteral("Usuario"));
    ltvTablas->Encabezado(4, QStringLiteral("Fecha de creación"));
    ltvTablas->header()->resizeSection(0, 200);
    ltvTablas->header()->resizeSection(1, 100);
    ltvTablas->header()->resizeSection(2, 80);
    lblDetalle = new QLabel(derecha);
    lblDetalle->setObjectName(QStringLiteral("lblDetalle"));
    lblDetalle->setFrameShape(QFrame::StyledPanel);
    lblDetalle->setFrameShadow(QFrame::Sunken);
    capaDerecha->addWidget(ltvTablas, 1);
    capaDerecha->addWidget(lblDetalle);

    divisor_->addWidget(trvBD);
    divisor_->addWidget(derecha);
    // The tree keeps its width when the window grows, and the list side takes the rest.
    divisor_->setStretchFactor(0, 0);
    divisor_->setStretchFactor(1, 1);
    divisor_->setSizes({230, 530});
    capa->addWidget(divisor_);
    resize(sizeHint());

    // ArbolNodos emits Click after a selection change or after a release on a node, so the list
    // follows every change of node.
    connect(trvBD, &ArbolNodos::Click, this, &frmAdministrador::trvBD_Click);
    connect(trvBD, &ArbolNodos::MouseDown, this, &frmAdministrador::trvBD_MouseDown);
    connect(ltvTablas, &ListaElementos::MouseDown, this, &frmAdministrador::ltvTablas_MouseDown);
    // The menu follows what is shown, however it changes: a node selected
    // or none, an item selected or deselected (either button, Ctrl+click,
    // the arrows, Home, End), the list read again.
    connect(trvBD, &QTreeWidget::itemSelectionChanged, this, &frmAdministrador::GestionMenu);
    connect(ltvTablas->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmAdministrador::GestionMenu);
    connect(ltvTablas->model(), &QAbstractItemModel::modelReset, this, &frmAdministrador::GestionMenu);
}

frmAdministrador::~frmAdministrador() {
    // Its controls go after it: what they signal on the way reaches it no more.
    trvBD->disconnect(this);
    ltvTablas->selectionModel()->disconnect(this);
    ltvTablas->model()->disconnect(this);
}

// ---- The window ----

QList<QAction*> frmAdministrador::ElementosDeClave(const QString& Clave) {
    // Keys are tested in order, so "B" alone (the databases folder) gets only New database before
    // the "B" prefix catches the "BD" database keys. For example, "BDventas" yields the seven
    // database items and "DTventas" only Add table. Keys such as "S" or "SG", and an empty key,
    // give an empty list, so no command applies. Without menus the list is empty too.
    MenusPrincipales* m = MenusPrincipales::SiExisten();
    if (!m) return {};
    auto empieza = [&Clave](const char* codigo) { return Clave.startsWith(QLatin1String(codigo)); };
    if (Clave == QLatin1String("B")) return {m->mnuNuevaBD};
    if (empieza("B"))
        return {m->mnuNuevaBD,      m->mnuAñadirTabla, m->mnuAñadirVista,    m->mnuPropiedadesBD,
                m->mnuEliminar,     m->mnuCopiaSeguridad, m->mnuRestaurarCopia};
    if (empieza("DT")) return {m->mnuAñadirTabla};
    if (empieza("DV")) return {m->mnuAñadirVista};
    if (empieza("DP")) return {m->mnuAñadirProcedimiento};
    if (empieza("DI")) return {m->mnuAñadirInicioSesion};
    if (empieza("DU")) return {m->mnuAñadirUsuario};
    if (empieza("T")) return {m->mnuAñadirTabla, m->mnuDiseño, m->mnuEliminar, m->mnuVerRegistros};
    if (empieza("V")) return {m->mnuAñadirVista, m->mnuDiseño, m->mnuEliminar, m->mnuVerRegistros};
    if (empieza("P")) return {m->mnuAñadirProcedimiento, m->mnuDiseño, m->mnuEliminar};
    if (empieza("I")) return {m->mnuAñadirInicioSesion, m->mnuDiseño, m->mnuEliminar};
    if (empieza("U")) return {m->mnuAñadirUsuario, m->mnuDiseño, m->mnuEliminar};
    return {};
}

void frmAdministrador::Form_Load() {
    Atrapa("Form_Load", [&] {
        MenusPrincipales::Habilita(MenusPrincipales::Principales()->mnuBaseDatos, true);
        // Fills the tree before the headers are set by the language.
        CapturaBD_SQL();
        EncabezadosObjetos(ltvTablas);
    });
}

// activando_ is set before the body and cleared after it, so the activation that Restaura causes
// inside the body returns at once.
void frmAdministrador::Form_Activate() {
    // Restoring a minimised window activates it again; that activation is this one.
    if (activando_) return;
    activando_ = true;
    Atrapa("Form_Activate", [&] {
        PonIdioma();
        if (Minimizado()) Restaura();
        AEsquina();
        MenusPrincipales* m = MenusPrincipales::Principales();
        MenusPrincipales::Habilita(m->mnuBaseDatos, true);
        MenusPrincipales::Habilita(m->mnuConsulta, false);
        // With no node selected (after a rebuild) the list is emptied.
        ListaNodo(trvBD->SelectedItem());
    });
    activando_ = false;
}

// UniqueConnection keeps a repeated ParentChange from connecting the same signal twice. Without
// it, GestionMenu would run more than once per signal.
bool frmAdministrador::event(QEvent* e) {
    // Shown in the main window, the explorer watches its frame (minimised,
    // it shows nothing) and which window is in front.
    if (e->type() == QEvent::ParentChange)
        if (auto* marco = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            connect(marco, &QMdiSubWindow::windowStateChanged, this, &frmAdministrador::GestionMenu,
                    Qt::UniqueConnection);
            if (QMdiArea* area = marco->mdiArea())
                connect(area, &QMdiArea::subWindowActivated, this, &frmAdministrador::GestionMenu,
                        Qt::UniqueConnection);
        }
    return FormularioUnico::event(e);
}

// A selected list item wins over the node. A node "DTventas" under a collapsed "BDventas" gives an
// empty key, so nothing applies to a node that cannot be seen.
QString frmAdministrador::ClaveMostrada() const {
    if (Minimizado()) return QString();
    const ElementoLista elemento = ltvTablas->SelectedItem();
    if (!elemento.EsNada()) return elemento.Key();
    const Nodo nodo = trvBD->SelectedItem();
    if (nodo.EsNada()) return QString();
    for (Nodo padre = nodo.Parent(); !padre.EsNada(); padre = padre.Parent())
        if (!padre.Expanded()) return QString();
    return nodo.Key();
}

bool frmAdministrador::Aplica(QAction* Orden) const {
    // Passing this test means the menus exist, because ElementosDeClave returns empty without
    // them. m below is therefore not null.
    if (!Cargado() || !ElementosDeClave(ClaveMostrada()).contains(Orden)) return false;
    // Delete drops what the user sees: not from behind another window.
    AnfitrionHijas* anfitrion = ventanas::Anfitrion();
    MenusPrincipales* m = MenusPrincipales::SiExisten();
    return Orden != m->mnuEliminar || (anfitrion && anfitrion->HijaActiva() == this);
}

// All twelve items are set on each run, so an item enabled for an earlier key is disabled again.
// Before the window has loaded, the items are left as they are.
void frmAdministrador::GestionMenu() {
    Atrapa("GestionMenu", [&] {
        MenusPrincipales* m = MenusPrincipales::SiExisten();
        if (!m || !Cargado()) return;
        for (QAction* a : {m->mnuNuevaBD, m->mnuAñadirTabla, m->mnuAñadirVista, m->mnuAñadirProcedimiento,
                           m->mnuPropiedadesBD, m->mnuDiseño, m->mnuEliminar, m->mnuCopiaSeguridad,
                           m->mnuRestaurarCopia, m->mnuAñadirInicioSesion, m->mnuVerRegistros, m->mnuAñadirUsuario})
            a->setEnabled(Aplica(a));
    });
}

void frmAdministrador::VaciaLista() { ltvTablas->ListItems().Clear(); }

void frmAdministrador::Form_Unload(int& Cancel) {
    Q_UNUSED(Cancel);
    if (auto* m = MenusPrincipales::SiExisten()) MenusPrincipales::Habilita(m->mnuBaseDatos, false);
}

void frmAdministrador::PonIdioma() {
    Atrapa("PonIdioma", [&] {
        ConIdioma(QStringLiteral("Administrador"), QStringLiteral("Administrator"),
                  [this](const QString& t) { setWindowTitle(t); });
    });
}

// ---- The tree ----

void frmAdministrador::ListaNodo(const Nodo& nodo) {
    // Only the first two letters choose the list, so "DTventas" gives "DT" and the database name
    // comes from BaseDatosDelPadre. No node, or any other key, empties the list.
    const QString k = nodo.EsNada() ? QString() : nodo.Key().left(2);
    if (k == QLatin1String("DT")) {
        PonPrefijoBD(BaseDatosDelPadre(nodo));
        MuestraTablas(nodo.Text());
    } else if (k == QLatin1String("DV")) {
        PonPrefijoBD(BaseDatosDelPadre(nodo));
        MuestraVistas();
    } else if (k == QLatin1String("DI")) {
        PonPrefijoBD(BaseDatosDelPadre(nodo));
        Muestra_InicioSesion();
    } else if (k == QLatin1String("DU")) {
        PonPrefijoBD(BaseDatosDelPadre(nodo));
        MuestraUsuarios(BaseDatosDelPadre(nodo));
    } else if (k == QLatin1String("DP")) {
        PonPrefijoBD(BaseDatosDelPadre(nodo));
        MuestraProcedimientos(BaseDatosDelPadre(nodo));
    } else {
        VaciaLista();
    }
}

// On success the pointer is reset inside the body. On failure Atrapa returns false and the pointer
// is reset after it. GestionMenu runs after the list is refilled, so the menu matches the new
// contents.
void frmAdministrador::trvBD_Click() {
    PunteroRaton(vb::vbHourglass);
    const bool bien = Atrapa("trvBD_Click", [&] {
        ListaNodo(trvBD->SelectedItem());
        GestionMenu();
        PunteroRaton(vb::vbDefault);
    });
    if (!bien) PunteroRaton(vb::vbDefault);
}

void frmAdministrador::trvBD_MouseDown(int Button, int Shift, int x, int y) {
    Q_UNUSED(Shift);
    Atrapa("trvBD_MouseDown", [&] {
        // HitTest returns nothing for presses on the indentation or the branch button, so such
        // presses only expand or collapse.
        Nodo nodo = trvBD->HitTest(x, y);
        if (nodo.EsNada()) return;
        // Selecting another node lists it (the tree's Click), so that a
        // command of the menu never acts on another node's objects.
        nodo.Selected(true);
        if (Button == vb::vbRightButton) {
            // The menu is the node's, not that of an item its list still shows selected.
            ltvTablas->clearSelection();
            // The press point is in viewport coordinates and is mapped to the screen for the
            // popup.
            MenuEmergente(MenusPrincipales::Principales()->mnuBaseDatos, trvBD->viewport()->mapToGlobal(QPoint(x, y)));
        }
    });
}

void frmAdministrador::ltvTablas_MouseDown(int Button, int Shift, int x, int y) {
    Q_UNUSED(Shift);
    Atrapa("ltvTablas_MouseDown", [&] {
        // The item under the pointer is selected before the menu opens, so the menu's commands act
        // on it.
        ElementoLista elemento = ltvTablas->HitTest(x, y);
        if (elemento.EsNada()) return;
        elemento.Selected(true);
        if (Button == vb::vbRightButton) {
            MenuEmergente(MenusPrincipales::Principales()->mnuBaseDatos,
                          ltvTablas->viewport()->mapToGlobal(QPoint(x, y)));
        }
    });
}

// ---- The lists ----

void frmAdministrador::ListaObjetos(QChar letra, const QString& sql, const QString& palabraEs,
                                    const QString& palabraEn, bool vistas) {
    // Headers are set again because the users and logins lists rename or blank them. If the
    // statement fails, the list stays empty and the label keeps its previous text.
    auto elementos = ltvTablas->ListItems();
    VaciaLista();
    EncabezadosObjetos(ltvTablas);
    datos::Recordset rs;
    if (!CreaRecordset(Conexion, rs, sql)) return;
    PonDetalle(lblDetalle, palabraEs, palabraEn, rs.RecordCount());
    // The whole result is handed to the list as one source, not added item by item.
    elementos.Muestra(std::make_shared<FuenteObjetos>(rs, letra, vistas));
}

void frmAdministrador::MuestraTablas(const QString& BaseDatos) {
    Q_UNUSED(BaseDatos);
    Atrapa("MuestraTablas", [&] {
        // Both user ('U') and system ('S') tables are listed; column 2 tells them apart.
        ListaObjetos(u'T',
                     QStringLiteral("Select t.name as tabla,t.xtype as tipo,u.name as usuario,t.crdate as fecha ") +
                         DesdeObjetos(QStringLiteral(" where (t.xtype = 'U'or t.xtype = 'S')")),
                     QStringLiteral("Tablas"), QStringLiteral("Tables"), false);
    });
}

void frmAdministrador::MuestraProcedimientos(const QString& BaseDatos) {
    Q_UNUSED(BaseDatos);
    Atrapa("MuestraProcedimientos", [&] {
        ListaObjetos(u'P',
                     QStringLiteral("Select t.name as tabla,t.xtype as tipo,u.name as usuario,t.crdate as fecha ") +
                         DesdeObjetos(QStringLiteral(" where t.xtype = 'P'")),
                     QStringLiteral("Procedimientos"), QStringLiteral("Procedures"), false);
    });
}

// Only xtype 'V' is read; the category decides whether a view shows as user or system.
void frmAdministrador::MuestraVistas() {
    Atrapa("MuestraVistas", [&] {
        ListaObjetos(
            u'V',
            QStringLiteral("Select t.name as tabla,t.category as categoria,u.name as usuario,t.crdate as fecha ") +
                DesdeObjetos(QStringLiteral(" where (t.xtype = 'V')")),
            QStringLiteral("Vistas"), QStringLiteral("Views"), true);
    });
}

// Reads the database named by the argument, not by PrefijoBD. Only users that map to a login, are
// not aliased and have database access are listed.
void frmAdministrador::MuestraUsuarios(const QString& BaseDatos) {
    Atrapa("MuestraUsuarios", [&] {
        auto elementos = ltvTablas->ListItems();
        VaciaLista();
        if (Idioma == 0) {
            ltvTablas->Encabezado(1, QStringLiteral("Nombre"));
            ltvTablas->Encabezado(2, QStringLiteral("Inicio sesión"));
        } else if (Idioma == 1) {
            ltvTablas->Encabezado(1, QStringLiteral("Name"));
            ltvTablas->Encabezado(2, QStringLiteral("Inicio sesion"));
        }
        ltvTablas->Encabezado(3, QString());
        ltvTablas->Encabezado(4, QString());
        const QString blancos(19, u' ');
        const QString sql = QStringLiteral(" SELECT usu.Name as nombre,lo.loginname as login") +
                            QStringLiteral("         From ") + blancos + NombreSQL(BaseDatos) +
                            QStringLiteral("..sysusers usu ,master.dbo.syslogins lo") +
                            QStringLiteral("         Where usu.sid = lo.sid and ") + blancos +
                            QStringLiteral("(usu.islogin = 1 and usu.isaliased = 0 and usu.hasdbaccess = 1) ");
        datos::Recordset rs;
        if (!CreaRecordset(Conexion, rs, sql)) return;
        PonDetalle(lblDetalle, QStringLiteral("Usuarios"), QStringLiteral("Users"), rs.RecordCount());
        ListaElementos::Relleno relleno(ltvTablas);
        while (!rs.Eof()) {
            const QString nombre = rs.Fields(QStringLiteral("nombre")).Texto();
            // Keyed "U" plus the name: a user named ana gets "Uana".
            ElementoLista e = elementos.Add(u'U' + nombre, nombre);
            e.SubItems(1, rs.Fields(QStringLiteral("login")).Texto());
            rs.MoveNext();
        }
    });
}

// Lists the first column of sp_helplogins as login names, each keyed "I" plus the name, with
// columns 1 to 3 blank. With no connection, it fails before querying.
void frmAdministrador::Muestra_InicioSesion() {
    const bool bien = Atrapa("Muestra_InicioSesion", [&] {
        auto elementos = ltvTablas->ListItems();
        VaciaLista();
        ConIdioma(QStringLiteral("Nombre"), QStringLiteral("Name"),
                  [this](const QString& t) { ltvTablas->Encabezado(1, t); });
        for (int k = 2; k <= 4; ++k) ltvTablas->Encabezado(k, QString());
        if (!Conexion) FallaNumero(errnum::ObjetoNoEstablecido);
        datos::Recordset rs;
        rs.Open(Conexion->Query(QStringLiteral("sp_helplogins")));
        {
            ListaElementos::Relleno relleno(ltvTablas);
            while (!rs.Eof()) {
                const QString nombre = rs.Fields(0).Texto();
                ElementoLista e = elementos.Add(u'I' + nombre, nombre);
                for (int i = 1; i <= 3; ++i) e.SubItems(i, QString());
                rs.MoveNext();
            }
        }
        PunteroRaton(vb::vbDefault);
    });
    if (!bien) PunteroRaton(vb::vbDefault);
}
