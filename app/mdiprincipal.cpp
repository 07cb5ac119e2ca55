/*
 * Builds the main MDI window and handles the commands that do not open an editor. The constructor
 * creates the menus with design captions, connects them to their handlers, hosts child windows in
 * a QMdiArea and registers itself as the host. Show runs MDIForm_Load once, and each later
 * activation reapplies the captions for the current language. The Query menu moves SQL scripts
 * between files and the query analyzer, and View records opens a table or view there. The window
 * is a single instance held in gInstancia: the constructor sets it and the destructor clears it.
 */
#include "app/mdiprincipal.h"

#include "app/frmconectar.h"
#include "app/frmidioma.h"
#include "common/funciones.h"
#include "explorer/eliminaobjeto.h"
#include "explorer/frmadministrador.h"
#include "common/guiones.h"
#include "common/texto.h"
#include "explorer/consolasql.h"
#include "explorer/frmanalizadorconsultas.h"
#include "platform/arbolnodos.h"
#include "platform/listaelementos.h"
#include "platform/teclashija.h"
#include "platform/textomultilinea.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace {
// Set only by the constructor and cleared only by this window's destructor, so it is null before
// the first Instancia call and again after the window is destroyed.
mdiPrincipal* gInstancia = nullptr;
// The windows below the main window reach its menus without knowing it.
[[maybe_unused]] const bool kCreadorMenus = (MenusPrincipales::EstableceCreador(
                                []() -> MenusPrincipales* { return mdiPrincipal::Instancia(); }),
                            true);
}

mdiPrincipal* mdiPrincipal::Instancia() {
    // The pointer from new is not kept here because the constructor stores it in gInstancia.
    // WA_DeleteOnClose destroys the window on close, and the destructor then clears gInstancia, so
    // a later call builds a fresh window.
    if (!gInstancia) new mdiPrincipal();
    return gInstancia;
}

// Never creates the window, unlike Instancia; callers must handle null.
mdiPrincipal* mdiPrincipal::SiExiste() { return gInstancia; }

// Appends the action at the end of the menu. The object name is converted from UTF-8 so that names
// with ñ, such as "mnuAñadirTabla", keep their letters.
QAction* mdiPrincipal::Elemento(QMenu* menu, const char* nombre, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromUtf8(nombre));
    return a;
}

mdiPrincipal::mdiPrincipal() {
    gInstancia = this;
    setObjectName(QStringLiteral("mdiPrincipal"));
    // Closing destroys the window, and the destructor unregisters it from ventanas.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kProducto);
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("areaHijas"));
    area_->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(area_);
    resize(1024, 720);

    auto* barra = menuBar();
    // Gives both the menu and its menu action the same object name, so a lookup by name finds
    // either one.
    auto menu = [&](const char* nombre, const QString& caption) {
        QMenu* m = new QMenu(caption, this);
        m->setObjectName(QString::fromUtf8(nombre));
        m->menuAction()->setObjectName(QString::fromUtf8(nombre));
        return m;
    };
    auto separador = [](QMenu* m, const char* nombre) {
        QAction* s = m->addSeparator();
        s->setObjectName(QString::fromUtf8(nombre));
        return s;
    };

    // Design captions: what the window shows before the language is applied.
    mnuArchivo = menu("mnuArchivo", QStringLiteral("&Archivo"));
    mnuConectar = Elemento(mnuArchivo, "mnuConectar", QStringLiteral("&Conectar"));
    mnuAdministrador = Elemento(mnuArchivo, "mnuAdministrador", QStringLiteral("&Administrador"));
    mnuAnalizadorConsultas = Elemento(mnuArchivo, "mnuAnalizadorConsultas", QStringLiteral("Analizador &Consultas"));
    Separator1 = separador(mnuArchivo, "Separator1");
    mnuSalir = Elemento(mnuArchivo, "mnuSalir", QStringLiteral("&Salir"));

    mnuBaseDatos = menu("mnuBaseDatos", QStringLiteral("&Base Datos"));
    mnuNuevaBD = Elemento(mnuBaseDatos, "mnuNuevaBD", QStringLiteral("Nueva Base de datos"));
    Separator4 = separador(mnuBaseDatos, "Separator4");
    mnuAñadirTabla = Elemento(mnuBaseDatos, "mnuAñadirTabla", QStringLiteral("Añadir Tabla"));
    mnuAñadirVista = Elemento(mnuBaseDatos, "mnuAñadirVista", QStringLiteral("Añadir Vista"));
    mnuAñadirProcedimiento = Elemento(mnuBaseDatos, "mnuAñadirProcedimiento", QStringLiteral("Añadir Procedimiento"));
    Separator2 = separador(mnuBaseDatos, "Separator2");
    mnuPropiedadesBD = Elemento(mnuBaseDatos, "mnuPropiedadesBD", QStringLiteral("&Propiedades"));
    mnuDiseño = Elemento(mnuBaseDatos, "mnuDiseño", QStringLiteral("Diseño"));
    mnuVerRegistros = Elemento(mnuBaseDatos, "mnuVerRegistros", QStringLiteral("Ver registros"));
    Separator3 = separador(mnuBaseDatos, "Separator3");
    mnuEliminar = Elemento(mnuBaseDatos, "mnuEliminar", QStringLiteral("Eliminar"));
    Separator5 = separador(mnuBaseDatos, "Separator5");
    mnuCopiaSeguridad = Elemento(mnuBaseDatos, "mnuCopiaSeguridad", QStringLiteral("Copia &Seguridad Base de Datos"));
    mnuRestaurarCopia = Elemento(mnuBaseDatos, "mnuRestaurarCopia", QStringLiteral("&Restaurar Copia seguridad"));
    Separator6 = separador(mnuBaseDatos, "Separator6");
    mnuAñadirInicioSesion = Elemento(mnuBaseDatos, "mnuAñadirInicioSesion", QStringLiteral("Añadir Inicio Sesion"));
    mnuAñadirUsuario = Elemento(mnuBaseDatos, "mnuAñadirUsuario", QStringLiteral("Añadir Usuario"));

    mnuConsulta = menu("mnuConsulta", QStringLiteral("&Consulta"));
    mnuAbrir = Elemento(mnuConsulta, "mnuAbrir", QStringLiteral("&Abrir"));
    mnuGuardar = Elemento(mnuConsulta, "mnuGuardar", QStringLiteral("&Guardar"));

    mnuTabla = menu("mnuTabla", QStringLiteral("&Tabla"));
    mnuInsertarFila = Elemento(mnuTabla, "mnuInsertarFila", QStringLiteral("Insertar Fila"));
    mnuEliminarFila = Elemento(mnuTabla, "mnuEliminarFila", QStringLiteral("Eliminar Fila"));

    barra->addMenu(mnuArchivo);
    barra->addMenu(mnuBaseDatos);
    barra->addMenu(mnuConsulta);
    // Only the File, Database and Query menus are placed on the bar.
    PrioridadTeclasHija(barra);

    connect(mnuConectar, &QAction::triggered, this, &mdiPrincipal::mnuConectar_Click);
    connect(mnuAdministrador, &QAction::triggered, this, &mdiPrincipal::mnuAdministrador_Click);
    connect(mnuEliminar, &QAction::triggered, this, &mdiPrincipal::mnuEliminar_Click);
    connect(mnuAnalizadorConsultas, &QAction::triggered, this, &mdiPrincipal::mnuAnalizadorConsultas_Click);
    connect(mnuAbrir, &QAction::triggered, this, &mdiPrincipal::mnuAbrir_Click);
    connect(mnuGuardar, &QAction::triggered, this, &mdiPrincipal::mnuGuardar_Click);
    connect(mnuVerRegistros, &QAction::triggered, this, &mdiPrincipal::mnuVerRegistros_Click);
    connect(mnuSalir, &QAction::triggered, this, &mdiPrincipal::mnuSalir_Click);
    // The database and table menu commands that open editors are connected in comandosmenu.cpp.
    ConectaComandosEditores();
    // The area passes null when no subwindow is active, and a subwindow whose widget is not a
    // Formulario is ignored; otherwise the child is told that the host activated it.
    connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* s) {
        if (!s) return;
        auto* f = qobject_cast<Formulario*>(s->widget());
        if (f) f->ActivadaPorAnfitrion();
    });

    // Makes this window the host that ventanas::Anfitrion returns, which is how commands find the
    // active child through HijaActiva.
    ventanas::EstableceAnfitrion(this);
}

mdiPrincipal::~mdiPrincipal() {
    // Unregisters first. The host is cleared only if it is still this window, so a host set later
    // by another window is kept.
    ventanas::Olvida(this);
    if (ventanas::Anfitrion() == this) ventanas::EstableceAnfitrion(nullptr);
    if (gInstancia == this) gInstancia = nullptr;
}


// Registration and MDIForm_Load happen only on the first call. Every call shows the window and
// reapplies the captions.
void mdiPrincipal::Show() {
    if (!cargado_) {
        cargado_ = true;
        ventanas::Registra(this);
        MDIForm_Load();
    }
    show();
    MDIForm_Activate();
}

void mdiPrincipal::MDIForm_Load() {
    Atrapa("MDIForm_Load", [&] {
        // Only the File menu starts usable, and even there Administrator and Query Analyzer are
        // off. The language is loaded last.
        Habilita(mnuArchivo, true);
        mnuAdministrador->setEnabled(false);
        mnuAnalizadorConsultas->setEnabled(false);
        Habilita(mnuBaseDatos, false);
        Habilita(mnuConsulta, false);
        CargaIdioma();
    });
}

void mdiPrincipal::MDIForm_Activate() {
    // Runs on every activation, so a language change shows up the next time the window is
    // activated.
    Atrapa("MDIForm_Activate", [&] { PonIdioma(); });
}

void mdiPrincipal::MDIForm_Unload() {}

void mdiPrincipal::PonIdioma() {
    Atrapa("PonIdioma", [&] {
        // A language other than 0 (Spanish, the first text of each pair) or 1 (English) leaves the
        // current captions in place.
        if (Idioma != 0 && Idioma != 1) return;
        const bool es = Idioma == 0;
        auto pon = [es](QAction* a, const char* espanol, const char* ingles) {
            a->setText(QString::fromUtf8(es ? espanol : ingles));
        };
        pon(mnuArchivo->menuAction(), "&Archivo", "&File");
        pon(mnuBaseDatos->menuAction(), "&Base Datos", "&Database");
        pon(mnuConsulta->menuAction(), "&Consulta", "&Query");
        pon(mnuConectar, "&Conectar", "&Connect");
        pon(mnuAdministrador, "&Administrador", "&Administrator");
        pon(mnuAnalizadorConsultas, "A&nalizador Consultas", "&Query Analyzer");
        pon(mnuSalir, "&Salir", "&Exit");
        pon(mnuNuevaBD, "&Nueva Base Datos", "&New Database");
        pon(mnuAñadirTabla, "Añadir &Tabla", "Add &Table");
        pon(mnuAñadirVista, "Añadir &Vista", "Add &View");
        pon(mnuAñadirProcedimiento, "Añadir &Procedimiento", "Add &Procedure");
        pon(mnuPropiedadesBD, "&Propiedades", "&Properties");
        pon(mnuDiseño, "&Diseño", "&Desing");
        pon(mnuVerRegistros, "&Ver Registros", "V&iew Register");
        pon(mnuEliminar, "&Eliminar", "&Delete");
        pon(mnuCopiaSeguridad, "&Copia Seguridad Base de Datos", "&Backup database");
        pon(mnuRestaurarCopia, "&Restaurar Copia Seguridad", "&Restore backup");
        pon(mnuAñadirInicioSesion, "Añadir Inicio &Sesion", "Add Inicio &Sesion");
        pon(mnuAñadirUsuario, "Añadir &Usuario", "Add &User");
        pon(mnuAbrir, "&Abrir", "&Open");
        pon(mnuGuardar, "&Guardar", "&Save");
    });
}

void mdiPrincipal::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // cargado_ keeps this from applying captions before Show has run MDIForm_Load.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && cargado_) MDIForm_Activate();
}

void mdiPrincipal::closeEvent(QCloseEvent* e) {
    // Every child window is asked; one that cancels keeps the program running.
    if (!ventanas::DescargaPreguntando()) {
        e->ignore();
        return;
    }
    MDIForm_Unload();
    ventanas::Olvida(this);
    e->accept();
}

QMdiSubWindow* mdiPrincipal::AgregaHija(Formulario* hija) {
    // The size the window asked for (before it had a frame), with the frame around it.
    const QSize pedido = hija->testAttribute(Qt::WA_Resized) ? hija->size() : hija->sizeHint();
    QMdiSubWindow* s = area_->addSubWindow(hija);
    s->setObjectName(hija->objectName() + QStringLiteral("_marco"));
    // For example, a child asking for 400×300 whose subwindow hint is 410×330 gives a frame of
    // 10×30, so the subwindow becomes 410×330. expandedTo stops a negative difference from
    // shrinking the child.
    const QSize marco = s->sizeHint() - hija->sizeHint();
    s->resize(pedido + marco.expandedTo(QSize(0, 0)));
    return s;
}

void mdiPrincipal::Cascada() { area_->cascadeSubWindows(); }

Formulario* mdiPrincipal::HijaActiva() const {
    QMdiSubWindow* s = area_->currentSubWindow();
    // Null when no subwindow is current or its widget is not a Formulario.
    return s ? qobject_cast<Formulario*>(s->widget()) : nullptr;
}

void mdiPrincipal::mnuSalir_Click() {
    // A connection that fails to close is reported and the program goes on.
    const bool cerrada = Atrapa("mnuSalir_Click", [&] {
        // Only a connection that exists and is not already closed is closed.
        if (Conexion && Conexion->State() != datos::adStateClosed) Conexion->Close();
    });
    if (cerrada) servicios::Aplicacion().Termina();
}

void mdiPrincipal::mnuConectar_Click() { frmConectar::Instancia()->Show(); }

void mdiPrincipal::mnuAdministrador_Click() { frmAdministrador::Instancia()->Show(); }

void mdiPrincipal::mnuEliminar_Click() { EliminaObjetoSeleccionado(); }

void mdiPrincipal::mnuAnalizadorConsultas_Click() { frmAnalizadorConsultas::Instancia()->Show(); }

namespace {
const QString kExtensionGuion = QStringLiteral("sql");
const QString kFiltroGuion = QStringLiteral("*.sql");
}  // namespace

void mdiPrincipal::mnuAbrir_Click() {
    Atrapa("mnuAbrir_Click", [&] {
        const QString archivo = servicios::Archivos().Abrir(kExtensionGuion, kFiltroGuion);
        // A blank or whitespace-only path means the file dialog was cancelled.
        if (Trim(archivo).isEmpty()) return;
        // Read whole before the text is touched: a file that cannot be read
        // leaves the text as it was.
        const QString texto = LeeGuion(archivo);
        auto* analizador = frmAnalizadorConsultas::Instancia();
        // An analyzer that is already visible is not shown again, only its text is replaced.
        if (!analizador->Mostrado()) analizador->Show();
        analizador->txtSQL->EstableceText(texto);
    });
}

void mdiPrincipal::mnuVerRegistros_Click() {
    const bool hecho = Atrapa("mnuVerRegistros_Click", [&] {
        // Only a row the explorer shows now: none, nothing happens.
        auto* explorador = frmAdministrador::SiExiste();
        // Unlike the editor commands, a missing explorer is not an error here: the command simply
        // does nothing.
        if (!explorador || !explorador->Aplica(mnuVerRegistros)) return;
        const ElementoLista elemento = explorador->ltvTablas->SelectedItem();
        PunteroRaton(vb::vbHourglass);
        NombreNodo = BaseDatosDelPadre(explorador->trvBD->SelectedItem());
        auto* analizador = frmAnalizadorConsultas::Instancia();
        analizador->Show();
        // The analyzer's database list is made to match the database of the selected folder before
        // anything runs.
        SeleccionaBaseDatos(NombreNodo, analizador->cboBD);
        // The rows come from the listed database whatever the list showed
        // selected before.
        if (!Conexion) FallaNumero(errnum::ObjetoNoEstablecido);
        Conexion->Execute(QStringLiteral("Use ") + NombreSQL(NombreNodo));
        const QString clave = elemento.Key();
        // Only tables ('T' keys) and views ('V' keys) get a query; any other selected object just
        // opens the analyzer on its database. The owner comes from the item's second column.
        if (clave.startsWith(u'T') || clave.startsWith(u'V')) {
            // Only a text just set here runs: an old one never does.
            analizador->txtSQL->EstableceText(QStringLiteral("select * from ") +
                                              NombreConPropietario(elemento.SubItems(1), elemento.Text()));
            analizador->Ejecuta();
        }
        PunteroRaton(vb::vbDefault);
    });
    // When the work fails, Atrapa returns false and the hourglass set above is cleared here.
    if (!hecho) PunteroRaton(vb::vbDefault);
}

void mdiPrincipal::mnuGuardar_Click() {
    Atrapa("mnuGuardar_Click", [&] {
        const QString archivo = servicios::Archivos().Guardar(kExtensionGuion, kFiltroGuion);
        if (Trim(archivo).isEmpty()) return;
        // Writes whatever text the analyzer holds, even if it is empty.
        GrabaGuion(archivo, frmAnalizadorConsultas::Instancia()->txtSQL->Text());
    });
}

void Main() {
    // The language is loaded before the main window exists; MDIForm_Load loads it again on the
    // first Show.
    CargaIdioma();
    mdiPrincipal::Instancia()->Show();
}
