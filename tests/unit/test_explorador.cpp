#include "explorer/frmadministrador.h"

#include "app/mdiprincipal.h"
#include "common/funciones.h"
#include "explorer/consolasql.h"
#include "platform/arbolnodos.h"
#include "platform/listaelementos.h"
#include "platform/tabladatos.h"
#include "support/entorno.h"
#include "support/explorador_prueba.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

// Adds nothing to PruebaExplorador; the tests below share its scripted connection and recorders.
class Explorador : public PruebaExplorador {};

// ---- Menu logic and tree ----

TEST_F(Explorador, GestionMenuOverItsWholeTable) {
    // For each key, the actions that ElementosDeClave enables must be exactly the listed ones,
    // compared in the order Doce() returns them.
    Abre();
    // The seven actions a database node enables.
    const QStringList base = {"mnuNuevaBD",  "mnuAñadirTabla",    "mnuAñadirVista",   "mnuPropiedadesBD",
                              "mnuEliminar", "mnuCopiaSeguridad", "mnuRestaurarCopia"};
    const QStringList tabla = {"mnuAñadirTabla", "mnuDiseño", "mnuEliminar", "mnuVerRegistros"};
    const QStringList vista = {"mnuAñadirVista", "mnuDiseño", "mnuEliminar", "mnuVerRegistros"};
    // The leading letters decide: "DTDV" is a tables folder and "T200" a table. Keys that match no
    // prefix, including lower-case ones and the empty key, enable nothing.
    const QList<QPair<QStringList, QStringList>> casos = {
        {{"B"}, {"mnuNuevaBD"}},
        {{"BDTienda", "BDB", "BDDTx", "BDTablas", "BDVistas"}, base},
        {{"DTTienda", "DTB", "DTDV", "DTT"}, {"mnuAñadirTabla"}},
        {{"DVTienda", "DVB", "DVT"}, {"mnuAñadirVista"}},
        {{"DPTienda", "DPB"}, {"mnuAñadirProcedimiento"}},
        {{"DI"}, {"mnuAñadirInicioSesion"}},
        {{"DUTienda", "DUT"}, {"mnuAñadirUsuario"}},
        {{"T0", "T200"}, tabla},
        {{"Vdbo.Resumen", "VB", "VTablas"}, vista},
        {{"P0"}, {"mnuAñadirProcedimiento", "mnuDiseño", "mnuEliminar"}},
        {{"IBob", "IT", "IDT"}, {"mnuDiseño", "mnuEliminar", "mnuAñadirInicioSesion"}},
        {{"Ujuan", "UB"}, {"mnuDiseño", "mnuEliminar", "mnuAñadirUsuario"}},
        {{"S", "SG", "", "b", "dt", "X"}, {}},
    };
    for (const auto& [claves, activos] : casos) {
        for (const QString& clave : claves) {
            QStringList deClave;
            // Actions are collected in Doce() order, which is why each expected list is written in
            // that order.
            for (QAction* a : Doce())
                if (frmAdministrador::ElementosDeClave(clave).contains(a)) deClave.append(a->objectName());
            EXPECT_EQ(deClave, activos) << clave.toStdString();
        }
    }
}

TEST_F(Explorador, CapturaBD_SQLBuildsTheTreeInBothLanguages) {
    // The surrounding spaces of "  Mi Tienda " are trimmed both in its key and in its text.
    auto* f = Abre({"  Mi Tienda ", "master"});
    auto nodos = f->trvBD->Nodes();
    QStringList detalle;
    for (const QString& k : nodos.Claves()) {
        const Nodo n = nodos.Item(k);
        // Each node as key|text|image|parent key|expanded, so that one comparison covers layout,
        // icons and which branches start open.
        detalle.append(QStringList{k, n.Text(), n.Image(), n.Parent().EsNada() ? "" : n.Parent().Key(),
                                   n.Expanded() ? "+" : "-"}.join(u'|'));
    }
    EXPECT_EQ(detalle,
              (QStringList{"S|SRV1|Servidor||+", "B|Bases de Datos|CarpetaCerrada|S|+",
                           "BDMi Tienda|Mi Tienda|BaseDatos|B|-", "DTMi Tienda|Tablas|Tabla|BDMi Tienda|-",
                           "DVMi Tienda|Vistas|Vista|BDMi Tienda|-",
                           "DPMi Tienda|Procedimientos almacenados|Procedimientos|BDMi Tienda|-",
                           "DUMi Tienda|Usuarios|Usuario|BDMi Tienda|-", "BDmaster|master|BaseDatos|B|-",
                           "DTmaster|Tablas|Tabla|BDmaster|-", "DVmaster|Vistas|Vista|BDmaster|-",
                           "DPmaster|Procedimientos almacenados|Procedimientos|BDmaster|-",
                           "DUmaster|Usuarios|Usuario|BDmaster|-", "SG|Seguridad|CarpetaCerrada|S|+",
                           "DI|Inicio Sesión|Usuarios|SG|+"}));
    // Selecting a node from code lists it as a click does; a rebuild
    // replaces every node, leaves none selected and nothing listed.
    Objetos(SqlTablas("master.."), "tipo", {{"Clientes", "U", "dbo"}});
    // Selecting a node from code must list its folder as a click does.
    nodos.Item("DTmaster").Selected(true);
    EXPECT_EQ(Filas(f).size(), 1);
    conexion->Enviadas.clear();
    puntero.Historia.clear();
    Idioma = 1;
    // The rebuild reads the database list again, now answering with Ventas alone, with the
    // captions in English.
    RespondeBases({"Ventas"});
    CapturaBD_SQL();
    EXPECT_EQ(conexion->Enviadas, QStringList{kBases});
    QStringList textos;
    for (const QString& k : nodos.Claves()) textos.append(k + u'|' + nodos.Item(k).Text());
    EXPECT_EQ(textos, (QStringList{"S|SRV1", "B|Databases", "BDVentas|Ventas", "DTVentas|Tables", "DVVentas|Views",
                                   "DPVentas|Procedures Stores", "DUVentas|Users", "SG|Security", "DI|Inicio Sesion"}));
    // Rebuilding replaces every node, so nothing is selected, the list is empty, and the pointer
    // history ends at default.
    EXPECT_TRUE(f->trvBD->SelectedItem().EsNada());
    EXPECT_TRUE(Filas(f).isEmpty());
    EXPECT_EQ(puntero.Historia, QList<int>{vb::vbDefault});
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Explorador, OtherLanguageThenAFailingDatabaseQuery) {
    // Another language index; the window caption and headers below are expected in Spanish.
    Idioma = 2;
    auto* f = Abre();
    EXPECT_EQ(f->trvBD->Nodes().Count(), 0);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Administrador"));
    EXPECT_EQ(Encabezados(f), (QStringList{"Nombre", "Propietario", "Usuario", "Fecha de creación"}));
    EXPECT_TRUE(mdiPrincipal::Habilitado(m()->mnuBaseDatos));

    Idioma = 0;
    // A failing database query is reported, and the tree keeps only the server and security nodes:
    // no databases folder is added.
    conexion->Falla(kBases, 229, QStringLiteral("SELECT permission denied."));
    CapturaBD_SQL();
    EXPECT_EQ(f->trvBD->Nodes().Claves(), (QStringList{"S", "SG", "DI"}));
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:229 (SELECT permission denied.)."});
    EXPECT_EQ(puntero.actual, vb::vbDefault);
}

TEST_F(Explorador, FolderClickSetsThePrefixAndListsTheFolder) {
    // Two databases, one with a space, to compare bracketed and plain prefixes.
    auto* f = Abre({"Mi Tienda", "Ventas"});
    Objetos(SqlTablas("[Mi Tienda].."), "tipo", {{"Clientes", "U", "dbo"}});
    ClicNodo(f, "DTMi Tienda");
    // The folder's database sets PrefijoBD, bracketed because of the space.
    EXPECT_EQ(PrefijoBD, QStringLiteral("[Mi Tienda].."));
    EXPECT_EQ(Filas(f).size(), 1);
    EXPECT_EQ(Activos(), QStringList{"mnuAñadirTabla"});
    // Listing a folder shows the hourglass and then returns to the default pointer.
    EXPECT_EQ(puntero.Historia, (QList<int>{vb::vbHourglass, vb::vbDefault}));
    ClicNodo(f, "DVVentas");
    ClicNodo(f, "DPVentas");
    ClicNodo(f, "DUVentas");
    EXPECT_EQ(PrefijoBD, QStringLiteral("Ventas.."));
    EXPECT_EQ(Activos(), QStringList{"mnuAñadirUsuario"});
    RespondeLogins({"sa"});
    ClicNodo(f, "DI");  // the security folder's caption makes the prefix
    EXPECT_EQ(PrefijoBD, QStringLiteral("Seguridad.."));
    // One listing per folder clicked; the users folder passes the database name without "..", and
    // logins use sp_helplogins.
    EXPECT_EQ(conexion->Enviadas, (QStringList{SqlTablas("[Mi Tienda].."), SqlVistas("Ventas.."),
                                               SqlProcedimientos("Ventas.."), SqlUsuarios("Ventas"), "sp_helplogins"}));

    // Any other node empties the list and leaves the rest alone.
    for (const char* clave : {"S", "B", "SG", "BDVentas"}) {
        // The tables folder is listed again each pass, so there are rows for the next click to
        // clear.
        ClicNodo(f, "DTMi Tienda");
        const QString etiqueta = f->lblDetalle->text();
        conexion->Enviadas.clear();
        // A node that is not a folder empties the list but sends nothing, keeps the prefix and
        // leaves the label as it was.
        ClicNodo(f, clave);
        EXPECT_EQ(f->ltvTablas->ListItems().Count(), 0) << clave;
        EXPECT_TRUE(conexion->Enviadas.isEmpty()) << clave;
        EXPECT_EQ(PrefijoBD, QStringLiteral("[Mi Tienda]..")) << clave;
        EXPECT_EQ(f->lblDetalle->text(), etiqueta) << clave;
    }
    // The last key clicked was the database node, whose seven actions stay enabled.
    EXPECT_EQ(Activos().size(), 7);
    Idioma = 1;
    // After an English rebuild, the security folder's caption gives "Security..".
    CapturaBD_SQL();
    ClicNodo(f, "DI");
    EXPECT_EQ(PrefijoBD, QStringLiteral("Security.."));
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

// The keyboard selects as a click does, and the Menu key and Shift+F10 open
// the pop-up over the selected node or row as a right click does.
TEST_F(Explorador, ArrowKeysListTheNodeTheyMoveTo) {
    // Three tables give list keys T0 to T2; every case starts from the tables folder selected and
    // listed.
    auto* f = Abre();
    Objetos(SqlTablas("Tienda.."), "tipo", {{"Clientes", "U", "dbo"}, {"Pedidos", "U", "dbo"}, {"Ventas", "U", "dbo"}});
    const QStringList deTabla = {"mnuAñadirTabla", "mnuDiseño", "mnuEliminar", "mnuVerRegistros"};
    // One case per key sequence: where the keys go, the node or row that ends selected, its
    // enabled actions, and whether a pop-up is expected.
    const struct {
        bool lista;  // the keys typed in the list, else in the tree
        QList<QPair<Qt::Key, Qt::KeyboardModifiers>> teclas;
        const char* seleccion;
        QStringList activos;
        bool menu;  // the pop-up shown at the selected item
    } casos[] = {
        {false, {{Qt::Key_Down, Qt::NoModifier}}, "DVTienda", {"mnuAñadirVista"}, false},
        {true, {{Qt::Key_Down, Qt::NoModifier}}, "T0", deTabla, false},
        {true, {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_End, Qt::NoModifier}}, "T2", deTabla, false},
        {true, {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_End, Qt::NoModifier}, {Qt::Key_Home, Qt::NoModifier}}, "T0",
         deTabla, false},
        {true, {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Menu, Qt::NoModifier}},
         "T1", deTabla, true},
        {true, {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_End, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}},
         "T2", deTabla, true},
        {false, {{Qt::Key_Menu, Qt::NoModifier}}, "DTTienda", {"mnuAñadirTabla"}, true},
        {false, {{Qt::Key_Up, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}, "BDTienda",
         {"mnuNuevaBD", "mnuAñadirTabla", "mnuAñadirVista", "mnuPropiedadesBD", "mnuEliminar", "mnuCopiaSeguridad",
          "mnuRestaurarCopia"}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.seleccion);
        // Resetting to the tables folder makes each case independent of the one before.
        ClicNodo(f, "DTTienda");
        menus.Mostrados.clear();
        // The same keys are typed either into the list or into the tree.
        QAbstractItemView* v = c.lista ? static_cast<QAbstractItemView*>(f->ltvTablas) : f->trvBD;
        for (const auto& [tecla, mas] : c.teclas) QTest::keyClick(v, tecla, mas);
        EXPECT_EQ(c.lista ? f->ltvTablas->SelectedItem().Key() : f->trvBD->SelectedItem().Key(),
                  QString::fromUtf8(c.seleccion));
        EXPECT_EQ(Activos(), c.activos);
        ASSERT_EQ(menus.Mostrados.size(), c.menu ? 1 : 0);
        if (!c.menu) continue;
        EXPECT_EQ(menus.Mostrados[0].activos.size(), c.activos.size());
        // The pop-up must open over the current row or node, so its global position is mapped back
        // into the view and tested against that item's rectangle.
        const QRect fila = c.lista ? f->ltvTablas->visualRect(f->ltvTablas->currentIndex())
                                   : f->trvBD->visualItemRect(f->trvBD->currentItem());
        EXPECT_TRUE(fila.contains(v->viewport()->mapFromGlobal(menus.Mostrados[0].posicion)));
    }
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

// ---- Lists ----

TEST_F(Explorador, TablesListInBothLanguages) {
    auto* f = Abre();
    // MuestraTablas lists the folder of PrefijoBD, so the prefix is set by hand; the argument
    // passed is not what picks the database.
    PrefijoBD = QStringLiteral("Tienda..");
    // Type " S " is read trimmed as a system table, "U" as a user table, and an unknown "X" leaves
    // the category empty.
    Objetos(SqlTablas("Tienda.."), "tipo",
            {{"Clientes", "U", "dbo"}, {"sysobjects", " S ", "dbo"}, {"Ventas", "U", "juan"}, {"raro", "X", "dbo"}});
    f->MuestraTablas(QStringLiteral("ignored"));
    const QString d = fecha;
    EXPECT_EQ(Filas(f), (QStringList{"T0|Clientes|dbo|Usuario|" + d, "T1|sysobjects|dbo|Sistema|" + d,
                                     "T2|Ventas|juan|Usuario|" + d, "T3|raro|dbo||" + d}));
    EXPECT_EQ(Encabezados(f), (QStringList{"Nombre", "Propietario", "Usuario", "Fecha creación"}));
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Tablas 4 elementos"));
    // Again, in English: the keys start from T0 again.
    Idioma = 1;
    // A second listing starts the keys at T0 again instead of continuing the count.
    f->MuestraTablas(QString());
    EXPECT_EQ(Filas(f), (QStringList{"T0|Clientes|dbo|User|" + d, "T1|sysobjects|dbo|Sistem|" + d,
                                     "T2|Ventas|juan|User|" + d, "T3|raro|dbo||" + d}));
    EXPECT_EQ(Encabezados(f), (QStringList{"Name", "Owner", "User", "Creation Date"}));
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Tables 4 elements"));
    // Another language index: the rows only.
    Idioma = 3;
    Objetos(SqlTablas("Tienda.."), "tipo", {{"Clientes", "U", "dbo"}});
    f->MuestraTablas(QString());
    EXPECT_EQ(Filas(f), (QStringList{"T0|Clientes|dbo||" + d}));
    EXPECT_EQ(Encabezados(f), (QStringList{"Name", "Owner", "User", "Creation Date"}));
    // Under index 3 the rows are refreshed but the English headers and label are kept from before.
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Tables 4 elements"));
    // Every call queries again: three identical listings.
    EXPECT_EQ(conexion->Enviadas, QList<QString>(3, SqlTablas("Tienda..")));

    // A database that cannot be read: empty list, label kept; then one without tables.
    Idioma = 0;
    PrefijoBD = QStringLiteral("Cerrada..");
    // The failure empties the list and is reported; the label keeps its last text.
    conexion->Falla(SqlTablas("Cerrada.."), 916, QStringLiteral("Not a valid user."));
    f->MuestraTablas(QString());
    EXPECT_EQ(f->ltvTablas->ListItems().Count(), 0);
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Tables 4 elements"));
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:916 (Not a valid user.)."});
    PrefijoBD = QStringLiteral("Vacia..");
    // Nothing is registered for Vacia, so the listing comes back empty and the label shows zero
    // items in Spanish.
    f->MuestraTablas(QString());
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Tablas 0 elementos"));
}

TEST_F(Explorador, ViewsAndProceduresLists) {
    auto* f = Abre();
    PrefijoBD = QStringLiteral("Tienda..");
    // Category 0 is shown as a user view and 2 as a system view; two owners share the name
    // Resumen.
    conexion->Responde(SqlVistas("Tienda.."), QStringList{"tabla", "categoria", "usuario", "fecha"},
                       {{"Resumen", 0, "dbo", kFecha}, {"Resumen", 0, "juan", kFecha},
                        {"sysalternates", 2, "dbo", kFecha}, {"Mi vista", 0, "dbo", kFecha}});
    f->MuestraVistas();
    const QString d = fecha;
    // Two owners' views of one name are two items.
    EXPECT_EQ(Filas(f), (QStringList{"Vdbo.Resumen|Resumen|dbo|Usiario|" + d, "Vjuan.Resumen|Resumen|juan|Usiario|" + d,
                                     "Vdbo.sysalternates|sysalternates|dbo|Sistema|" + d,
                                     "Vdbo.[Mi vista]|Mi vista|dbo|Usiario|" + d}));
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Vistas 4 elementos"));
    Idioma = 1;
    f->MuestraVistas();
    EXPECT_EQ(Filas(f)[0], "Vdbo.Resumen|Resumen|dbo|User|" + d);
    EXPECT_EQ(Filas(f)[2], "Vdbo.sysalternates|sysalternates|dbo|Sistem|" + d);
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Views 4 elements"));

    // The trailing space in "P " makes no difference: procedures show no category column at all.
    Objetos(SqlProcedimientos("Tienda.."), "tipo", {{"Alta", "P ", "dbo"}, {"Baja", "P", "juan"}});
    f->MuestraProcedimientos(QStringLiteral("ignored"));
    EXPECT_EQ(Filas(f), (QStringList{"P0|Alta|dbo||" + d, "P1|Baja|juan||" + d}));
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Procedures 2 elements"));
    Idioma = 0;
    f->MuestraProcedimientos(QString());
    EXPECT_EQ(Filas(f)[0], "P0|Alta|dbo||" + d);
    EXPECT_EQ(Encabezados(f), (QStringList{"Nombre", "Propietario", "Usuario", "Fecha creación"}));
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Procedimientos 2 elementos"));
    EXPECT_EQ(conexion->Enviadas, (QStringList{SqlVistas("Tienda.."), SqlVistas("Tienda.."),
                                               SqlProcedimientos("Tienda.."), SqlProcedimientos("Tienda..")}));
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Explorador, UsersAndLoginsLists) {
    auto* f = Abre();
    // The users query takes the bracketed database name without the ".." suffix.
    conexion->Responde(SqlUsuarios("[Mi Tienda]"), QStringList{"nombre", "login"}, {{"dbo", "sa"}, {"juanito", "juan"}});
    f->MuestraUsuarios(QStringLiteral("Mi Tienda"));
    // Rows are user and login, keyed U plus the user, with the last two columns empty.
    EXPECT_EQ(Filas(f), (QStringList{"Udbo|dbo|sa||", "Ujuanito|juanito|juan||"}));
    EXPECT_EQ(Encabezados(f), (QStringList{"Nombre", "Inicio sesión", "", ""}));
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Usuarios 2 elementos"));
    Idioma = 1;
    f->MuestraUsuarios(QStringLiteral("Mi Tienda"));
    EXPECT_EQ(Encabezados(f), (QStringList{"Name", "Inicio sesion", "", ""}));
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Users 2 elements"));

    // Logins: the label stays as the last list left it.
    RespondeLogins({"BUILTIN\\Administrators", "juan"});
    puntero.Historia.clear();
    // Logins fill only the name column; the pointer ends at default without an hourglass entry.
    f->Muestra_InicioSesion();
    EXPECT_EQ(Filas(f), (QStringList{"IBUILTIN\\Administrators|BUILTIN\\Administrators|||", "Ijuan|juan|||"}));
    EXPECT_EQ(Encabezados(f), (QStringList{"Name", "", "", ""}));
    EXPECT_EQ(f->lblDetalle->text(), QStringLiteral(" Users 2 elements"));
    EXPECT_EQ(puntero.Historia, QList<int>{vb::vbDefault});
    EXPECT_EQ(conexion->Enviadas, (QStringList{SqlUsuarios("[Mi Tienda]"), SqlUsuarios("[Mi Tienda]"), "sp_helplogins"}));

    // A repeated key stops the list where it is, reported.
    RespondeLogins({"ana", "juan", "juan", "sa"});
    f->Muestra_InicioSesion();
    // The rows before the repeat stay; the repeat and everything after it are not added.
    EXPECT_EQ(Filas(f), (QStringList{"Iana|ana|||", "Ijuan|juan|||"}));
    EXPECT_EQ(f->ltvTablas->model()->rowCount(), 2);
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:35602 (Key is not unique in collection)."});
    EXPECT_EQ(puntero.actual, vb::vbDefault);
}

// ---- The window ----

TEST_F(Explorador, OneExplorerWhicheverWayItIsReached) {
    // The database list answer, needed whenever a new explorer builds its tree.
    RespondeBases({"Tienda"});
    // A list procedure while no explorer is open creates and loads it once.
    PrefijoBD = QStringLiteral("Tienda..");
    Objetos(SqlTablas("Tienda.."), "tipo", {{"Clientes", "U", "dbo"}});
    // Instancia creates the window, whose load builds the tree first and then runs the requested
    // listing.
    frmAdministrador::Instancia()->MuestraTablas(QString());
    auto* f = frmAdministrador::SiExiste();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(conexion->Enviadas, (QStringList{kBases, SqlTablas("Tienda..")}));
    EXPECT_EQ(f->ltvTablas->ListItems().Count(), 1);
    EXPECT_TRUE(mdiPrincipal::Habilitado(m()->mnuBaseDatos));
    // The menu shows that same window; its tree is not built again.
    m()->mnuAdministrador->trigger();
    // Triggered twice: the same window is shown and its tree is not built a second time.
    m()->mnuAdministrador->trigger();
    EXPECT_EQ(frmAdministrador::SiExiste(), f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(conexion->Enviadas.count(kBases), 1);
    // The window is registered once among the loaded windows.
    EXPECT_EQ(ventanas::Cargadas().count(f), 1);
    // Closed, it is forgotten and the database menu goes off; CapturaBD_SQL
    // then makes a new one whose load builds the tree, once.
    f->Unload();
    EXPECT_EQ(frmAdministrador::SiExiste(), nullptr);
    EXPECT_FALSE(mdiPrincipal::Habilitado(m()->mnuBaseDatos));
    conexion->Enviadas.clear();
    CapturaBD_SQL();
    ASSERT_NE(frmAdministrador::SiExiste(), nullptr);
    EXPECT_EQ(conexion->Enviadas, QStringList{kBases});
    // Nine nodes: server, databases folder, Tienda with its four folders, security and its logins
    // folder.
    EXPECT_EQ(frmAdministrador::SiExiste()->trvBD->Nodes().Count(), 9);
    EXPECT_TRUE(mdiPrincipal::Habilitado(m()->mnuBaseDatos));
}

TEST_F(Explorador, ActivationRelistsAndSetsTheMenuForItsNode) {
    auto* f = Abre();
    ClicNodo(f, "DTTienda");
    mdiPrincipal::Habilita(m()->mnuConsulta, true);
    mdiPrincipal::Habilita(m()->mnuBaseDatos, false);
    // Disabling every action lets the test see which ones activation turns back on.
    for (QAction* a : Doce()) a->setEnabled(false);
    f->Marco()->move(50, 40);
    // Moved and minimized, so that activation is seen restoring it at 0,0.
    f->Marco()->showMinimized();
    conexion->Enviadas.clear();
    puntero.Historia.clear();
    // The prefix is cleared so that activation has to rebuild it from the selected node.
    PrefijoBD.clear();
    Idioma = 1;
    // Activation in English: it retitles the window, swaps the main menus, and lists the selected
    // tables folder again.
    f->ActivadaPorAnfitrion();
    EXPECT_FALSE(f->Minimizado());
    EXPECT_EQ(QPoint(f->Left(), f->Top()), QPoint(0, 0));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Administrator"));
    EXPECT_TRUE(mdiPrincipal::Habilitado(m()->mnuBaseDatos));
    EXPECT_FALSE(mdiPrincipal::Habilitado(m()->mnuConsulta));
    EXPECT_EQ(PrefijoBD, QStringLiteral("Tienda.."));
    EXPECT_EQ(conexion->Enviadas, QStringList{SqlTablas("Tienda..")});
    EXPECT_EQ(Activos(), QStringList{"mnuAñadirTabla"});
    // Unlike a click, the re-list on activation leaves no pointer changes.
    EXPECT_TRUE(puntero.Historia.isEmpty());
    // After a rebuild no node is selected: the list is emptied.
    CapturaBD_SQL();
    conexion->Enviadas.clear();
    f->ActivadaPorAnfitrion();
    EXPECT_EQ(f->ltvTablas->ListItems().Count(), 0);
    EXPECT_TRUE(conexion->Enviadas.isEmpty());
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

// ---- Mouse and pop-up menu ----

TEST_F(Explorador, RightClickOnAnotherNodeRelistsBeforeTheMenuShows) {
    auto* f = Abre();
    // Corners of both viewports where no item lies; a right press there shows no pop-up.
    Raton(f->trvBD, QPoint(f->trvBD->viewport()->width() - 2, f->trvBD->viewport()->height() - 2), Qt::RightButton);
    Raton(f->ltvTablas, QPoint(5, f->ltvTablas->viewport()->height() - 2), Qt::RightButton);
    EXPECT_TRUE(menus.Mostrados.isEmpty());  // nothing under the pointer: nothing happens
    // The server node's pop-up shows with no actions enabled.
    ClicNodo(f, "S", Qt::RightButton);
    ASSERT_EQ(menus.Mostrados.size(), 1);
    EXPECT_TRUE(menus.Mostrados[0].activos.isEmpty());

    Objetos(SqlTablas("Tienda.."), "tipo", {{"Clientes", "U", "dbo"}, {"Ventas", "U", "dbo"}});
    ClicNodo(f, "DTTienda");
    ASSERT_EQ(f->ltvTablas->ListItems().Count(), 2);
    conexion->Enviadas.clear();
    // The database node: no folder, so the tables go and Delete cannot
    // take one of them for the database's.
    ClicNodo(f, "BDTienda", Qt::RightButton);
    EXPECT_EQ(f->trvBD->SelectedItem().Key(), QStringLiteral("BDTienda"));
    EXPECT_EQ(f->ltvTablas->ListItems().Count(), 0);
    ASSERT_EQ(menus.Mostrados.size(), 2);
    EXPECT_EQ(menus.Mostrados[1].menu, m()->mnuBaseDatos);
    EXPECT_EQ(menus.Mostrados[1].activos.size(), 7);
    // The pop-up opens at the node's point mapped to global coordinates.
    EXPECT_EQ(menus.Mostrados[1].posicion, f->trvBD->viewport()->mapToGlobal(PuntoNodo(f, "BDTienda")));
    // Another folder is listed before its menu shows; the same one is not listed again.
    Objetos(SqlVistas("Tienda.."), "categoria", {{"Resumen", "0", "dbo"}});
    // A right click on another folder lists it before the pop-up shows.
    ClicNodo(f, "DVTienda", Qt::RightButton);
    EXPECT_EQ(Filas(f), QStringList{"Vdbo.Resumen|Resumen|dbo|Usiario|" + fecha});
    EXPECT_EQ(menus.Mostrados.last().activos, QStringList{"mnuAñadirVista"});
    // A second right click on the selected folder shows the pop-up again without listing: one
    // query in all and four pop-ups.
    ClicNodo(f, "DVTienda", Qt::RightButton);
    EXPECT_EQ(conexion->Enviadas, QStringList{SqlVistas("Tienda..")});
    EXPECT_EQ(menus.Mostrados.size(), 4);
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Explorador, ListRightClickSelectsTheItemAndItsMenuDropsIt) {
    auto* f = Abre();
    Objetos(SqlTablas("Tienda.."), "tipo", {{"Clientes", "U", "dbo"}, {"Ventas", "U", "juan"}});
    ClicNodo(f, "DTTienda");
    // A left press on a row enables the row's actions without any pop-up.
    ClicFila(f, 0);  // a left press sets the menu as a right one does, without its pop-up
    EXPECT_EQ(f->ltvTablas->SelectedItem().Key(), QStringLiteral("T0"));
    EXPECT_EQ(Activos(), (QStringList{"mnuAñadirTabla", "mnuDiseño", "mnuEliminar", "mnuVerRegistros"}));
    EXPECT_TRUE(menus.Mostrados.isEmpty());
    conexion->Enviadas.clear();
    // The next pop-up picks Delete as if the user had chosen it.
    menus.Elegir = QStringList{"mnuEliminar"};
    ClicFila(f, 1, Qt::RightButton);
    ASSERT_EQ(menus.Mostrados.size(), 1);
    // In the pop-up, Delete comes after View rows, unlike its place in Activos.
    EXPECT_EQ(menus.Mostrados[0].activos, (QStringList{"mnuAñadirTabla", "mnuDiseño", "mnuVerRegistros", "mnuEliminar"}));
    // Deleting juan's table selects the database, drops the owner-qualified name, then lists the
    // folder again.
    EXPECT_EQ(conexion->Enviadas, (QStringList{"use Tienda", "DROP TABLE juan.Ventas", SqlTablas("Tienda..")}));
    // The re-listed folder has no row selected, so only Add table is left enabled.
    EXPECT_EQ(Activos(), QStringList{"mnuAñadirTabla"});  // the list read again selects nothing
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

// ---- Dropping ----

class Eliminar : public Explorador {
protected:
    // Lists a folder and right-clicks the n-th item with that text, as the
    // user does before choosing Delete.
    void Selecciona(const QString& carpeta, const QString& texto, int cual = 1) {
        // An empty carpeta keeps whatever list is already shown.
        auto* f = frmAdministrador::SiExiste();
        if (!carpeta.isEmpty()) ClicNodo(f, carpeta);
        auto items = f->ltvTablas->ListItems();
        // cual counts down among the rows with this text, so cual 2 right-clicks the second match;
        // Item is 1-based and ClicFila 0-based, hence i - 1.
        for (int i = 1; i <= items.Count(); ++i)
            if (items.Item(i).Text() == texto && --cual == 0) ClicFila(f, i - 1, Qt::RightButton);
        EXPECT_EQ(f->ltvTablas->SelectedItem().Text(), texto);
        // The right click must have enabled Delete, or the trigger that follows would do nothing.
        EXPECT_TRUE(m()->mnuEliminar->isEnabled());
        // Forgets the selection's traffic and pointer changes, so each test sees only the Delete.
        conexion->Enviadas.clear();
        puntero.Historia.clear();
    }
};

TEST_F(Eliminar, ADatabaseAndNothingElse) {
    // The tree shows " Tienda" trimmed; the statements name the catalog's own name.
    auto* f = Abre({"Mi Tienda", " Tienda"});
    Objetos(SqlTablas("[ Tienda].."), "tipo", {{"Clientes", "U", "dbo"}});
    // A table is selected first, so the database's right click must clear it before Delete runs.
    Selecciona("DTTienda", "Clientes");
    ClicNodo(f, "BDTienda", Qt::RightButton);
    conexion->Enviadas.clear();
    puntero.Historia.clear();
    // The database list after the drop, used for the tree rebuild; "@x" is a name that still needs
    // brackets.
    RespondeBases({"Mi Tienda", "@x"});
    m()->mnuEliminar->trigger();
    // Out of the database first: this connection may be using it.
    EXPECT_EQ(conexion->Enviadas, (QStringList{"USE master", "DROP DATABASE [ Tienda]", kBases}));
    // NombreNodo keeps the catalog name with its space.
    EXPECT_EQ(NombreNodo, QStringLiteral(" Tienda"));
    EXPECT_EQ(f->trvBD->Nodes().Claves().mid(0, 3), (QStringList{"S", "B", "BDMi Tienda"}));
    // Hourglass for the drop, then default, then default again after the rebuild.
    EXPECT_EQ(puntero.Historia, (QList<int>{vb::vbHourglass, vb::vbDefault, vb::vbDefault}));
    // Each remaining database drops under its bracketed name, again from master.
    for (const char* nodo : {"BDMi Tienda", "BD@x"}) {
        ClicNodo(f, nodo, Qt::RightButton);
        conexion->Enviadas.clear();
        m()->mnuEliminar->trigger();
        EXPECT_EQ(conexion->Enviadas.mid(0, 2),
                  (QStringList{"USE master", nodo == QLatin1String("BD@x") ? "DROP DATABASE [@x]"
                                                                         : "DROP DATABASE [Mi Tienda]"}));
    }
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Eliminar, APressBesideANodeListsItBeforeAnyCommand) {
    // The press lands in the indentation left of the node: the tree selects
    // it though no node is under the pointer; the list must follow, or Delete
    // would drop the database with another's table name.
    auto* f = Abre({"Tienda", "Ventas"});
    Objetos(SqlTablas("Tienda.."), "tipo", {{"Clientes", "U", "dbo"}});
    Objetos(SqlTablas("Ventas.."), "tipo", {{"Facturas", "U", "dbo"}});
    Selecciona("DTTienda", "Clientes");
    for (const char* clave : {"BDVentas", "DTVentas"}) {
        QTreeWidgetItem* e = f->trvBD->Nodes().Item(clave).Elemento();
        f->trvBD->scrollToItem(e);
        const QRect r = f->trvBD->visualItemRect(e);
        // Left of the button that opens the branch.
        const int x = r.left() - f->trvBD->indentation() - 2;
        // The press needs room left of the node's branch button; without it the test cannot run.
        ASSERT_GT(x, 0) << clave;
        Raton(f->trvBD, QPoint(x, r.center().y()), Qt::LeftButton);
        ASSERT_EQ(f->trvBD->SelectedItem().Key(), QString::fromLatin1(clave));
        // The database node empties the list; the tables folder lists Facturas.
        EXPECT_TRUE(Filas(f).isEmpty() == (clave == QLatin1String("BDVentas"))) << clave;
    }
    conexion->Enviadas.clear();
    menus.Elegir = QStringList{"mnuEliminar"};
    // The Delete chosen from this pop-up must use Ventas, the database of the node just selected.
    ClicFila(f, 0, Qt::RightButton);
    EXPECT_EQ(conexion->Enviadas, (QStringList{"use Ventas", "DROP TABLE Facturas", SqlTablas("Ventas..")}));
    // A Ctrl+click on the selected node keeps it selected, and nothing is reported.
    Raton(f->trvBD, PuntoNodo(f, "DTVentas"), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(f->trvBD->SelectedItem().Key(), QStringLiteral("DTVentas"));
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Eliminar, ATableWithItsOwnerWhenNotDbo) {
    Abre({"Mi Tienda"});
    // The one listing expected after every drop in this test.
    const QString listado = SqlTablas("[Mi Tienda]..");
    Objetos(listado, "tipo",
            {{"Ventas", "U", "dbo"}, {"Ventas", "U", "juan"}, {"Mis ventas", "U", "dbo"}, {"Ventas", "U", "user"}});
    // The first Ventas is dbo's: it is dropped without an owner.
    Selecciona("DTMi Tienda", "Ventas");
    m()->mnuEliminar->trigger();
    EXPECT_EQ(conexion->Enviadas, (QStringList{"use [Mi Tienda]", "DROP TABLE Ventas", listado}));
    EXPECT_EQ(NombreNodo, QStringLiteral("Mi Tienda"));
    EXPECT_EQ(puntero.Historia, (QList<int>{vb::vbHourglass, vb::vbDefault}));
    const QList<QPair<int, QString>> casos = {
        {2, "DROP TABLE juan.Ventas"}, {3, "DROP TABLE [user].Ventas"}};
    for (const auto& [cual, sentencia] : casos) {
        // No folder click: the list re-read after the previous drop is still shown.
        Selecciona("", "Ventas", cual);
        m()->mnuEliminar->trigger();
        EXPECT_EQ(conexion->Enviadas, (QStringList{"use [Mi Tienda]", sentencia, listado}));
    }
    Selecciona("", "Mis ventas");
    m()->mnuEliminar->trigger();
    // A name with a space is bracketed.
    EXPECT_EQ(conexion->Enviadas, (QStringList{"use [Mi Tienda]", "DROP TABLE [Mis ventas]", listado}));
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Eliminar, AViewAndAStoredProcedureWithTheirOwners) {
    Abre({"Mi Tienda"});
    // Two views named Resumen; the second belongs to juan.
    Objetos(SqlVistas("[Mi Tienda].."), "categoria", {{"Resumen", "0", "dbo"}, {"Resumen", "0", "juan"}});
    Selecciona("DVMi Tienda", "Resumen");
    m()->mnuEliminar->trigger();
    // Views send Use, with a capital U, before the DROP VIEW, then list the views again.
    EXPECT_EQ(conexion->Enviadas, (QStringList{"Use [Mi Tienda]", "DROP VIEW Resumen", SqlVistas("[Mi Tienda]..")}));
    Selecciona("", "Resumen", 2);
    m()->mnuEliminar->trigger();
    EXPECT_EQ(conexion->Enviadas, (QStringList{"Use [Mi Tienda]", "DROP VIEW juan.Resumen", SqlVistas("[Mi Tienda]..")}));
    EXPECT_EQ(PrefijoBD, QStringLiteral("[Mi Tienda].."));

    Objetos(SqlProcedimientos("[Mi Tienda].."), "tipo", {{"Alta", "P", "dbo"}, {"Baja", "P", "juan"}});
    Selecciona("DPMi Tienda", "Alta");
    m()->mnuEliminar->trigger();
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{"Use [Mi Tienda]", "DROP PROCEDURE Alta", SqlProcedimientos("[Mi Tienda]..")}));
    Selecciona("", "Baja");
    m()->mnuEliminar->trigger();
    // juan's procedure is qualified by owner.
    EXPECT_EQ(conexion->Enviadas[1], QStringLiteral("DROP PROCEDURE juan.Baja"));
    // After the drop the procedures are listed again, both rows still answered.
    EXPECT_EQ(Filas(frmAdministrador::SiExiste()).size(), 2);  // re-listed
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Eliminar, ALoginWithUsersInTwoDatabases) {
    Abre({"master", "Tienda", "Ventas"});
    RespondeLogins({"juan", "sa"});
    Selecciona("DI", "juan");
    // Only the users of juan's security id are found: in Ventas under
    // another name; never another login's user called juan. Every user is
    // looked up before the first revoke, and one that owns objects (whose
    // revoke the server may refuse) goes first.
    conexion->Responde(SqlDelLogin("Tienda..", "juan"), QStringList{"name", "objetos"}, {{"juan", 0}});
    conexion->Responde(SqlDelLogin("Ventas..", "juan"), QStringList{"name", "objetos"}, {{"juanito", 3}});
    m()->mnuEliminar->trigger();
    // The databases the login owns are asked for first, then the database list, then a user lookup
    // in each database including master, then revokes, the drop and a re-list of logins.
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{SqlBasesDelLogin("juan"), kBases, SqlDelLogin("master..", "juan"),
                           SqlDelLogin("Tienda..", "juan"), SqlDelLogin("Ventas..", "juan"), "use Ventas",
                           "exec sp_revokedbaccess  'juanito'", "use Tienda", "exec sp_revokedbaccess  'juan'",
                           " EXEC sp_droplogin 'juan'", "sp_helplogins"}));
    // The prefix is left at Ventas.. once the drop is done.
    EXPECT_EQ(PrefijoBD, QStringLiteral("Ventas.."));
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
    EXPECT_EQ(puntero.Historia, (QList<int>{vb::vbHourglass, vb::vbDefault, vb::vbDefault}));

    // A login that owns a database keeps every access: the drop alone is
    // sent, and the server's refusal says why.
    Selecciona("", "juan");
    // Tienda is owned by juan: no database list, lookup or revoke follows, only the drop.
    conexion->Responde(SqlBasesDelLogin("juan"), QStringList{"name"}, {{"Tienda"}});
    conexion->Falla(" EXEC sp_droplogin 'juan'", 15174, "Login 'juan' owns one or more database(s).");
    m()->mnuEliminar->trigger();
    // The refused drop is the last statement: the logins are not listed again.
    EXPECT_EQ(conexion->Enviadas, (QStringList{SqlBasesDelLogin("juan"), " EXEC sp_droplogin 'juan'"}));
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:15174 (Login 'juan' owns one or more database(s).)."});
}

TEST_F(Eliminar, ALoginWithoutUsersWithAQuoteAndWithoutTheDatabaseList) {
    Abre({"master", "Mi Tienda"});
    RespondeLogins({"ana", "O'Brien"});
    Selecciona("DI", "ana");
    // No user is found in any database, so the login is dropped straight after the lookups.
    m()->mnuEliminar->trigger();
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{SqlBasesDelLogin("ana"), kBases, SqlDelLogin("master..", "ana"),
                           SqlDelLogin("[Mi Tienda]..", "ana"), " EXEC sp_droplogin 'ana'", "sp_helplogins"}));
    Selecciona("", "O'Brien");
    // The lookup for O'Brien doubles the quote; its user found in Mi Tienda is revoked before the
    // drop.
    conexion->Responde(SqlDelLogin("[Mi Tienda]..", "O''Brien"), QStringList{"name", "objetos"}, {{"O'Brien", 0}});
    m()->mnuEliminar->trigger();
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{SqlBasesDelLogin("O''Brien"), kBases, SqlDelLogin("master..", "O''Brien"),
                           SqlDelLogin("[Mi Tienda]..", "O''Brien"),
                           "use [Mi Tienda]", "exec sp_revokedbaccess  'O''Brien'", " EXEC sp_droplogin 'O''Brien'",
                           "sp_helplogins"}));
    // The database list cannot be read: reported, and the login is still dropped.
    Selecciona("", "ana");
    // The database list fails: no per-database lookup is possible, the failure is reported and the
    // drop still runs.
    conexion->Falla(kBases, 229, QStringLiteral("SELECT permission denied."));
    m()->mnuEliminar->trigger();
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{SqlBasesDelLogin("ana"), kBases, " EXEC sp_droplogin 'ana'", "sp_helplogins"}));
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:229 (SELECT permission denied.)."});
}

TEST_F(Eliminar, AUserInTheFolderDatabase) {
    Abre({"Mi Tienda"});
    conexion->Responde(SqlUsuarios("[Mi Tienda]"), QStringList{"nombre", "login"},
                       {{"dbo", "sa"}, {"juanito", "juan"}, {"O'Hara", "ohara"}, {"Jiří", "jiri"}});
    Selecciona("DUMi Tienda", "juanito");
    // A user is revoked in the folder's database with sp_revokedbaccess, written without exec, and
    // the users are listed again.
    m()->mnuEliminar->trigger();
    EXPECT_EQ(conexion->Enviadas,
              (QStringList{"use [Mi Tienda]", " sp_revokedbaccess 'juanito'", SqlUsuarios("[Mi Tienda]")}));
    EXPECT_EQ(NombreNodo, QStringLiteral("Mi Tienda"));
    Selecciona("", "O'Hara");
    m()->mnuEliminar->trigger();
    // The apostrophe is doubled in the literal.
    EXPECT_EQ(conexion->Enviadas.mid(0, 2), (QStringList{"use [Mi Tienda]", " sp_revokedbaccess 'O''Hara'"}));
    Selecciona("", "Jiří");
    m()->mnuEliminar->trigger();
    // Jiří, unlike the ASCII names, is sent as an N'...' literal.
    EXPECT_EQ(conexion->Enviadas.value(1), " sp_revokedbaccess N'Jiří'");
    EXPECT_TRUE(mensajes.Cajas().isEmpty());
}

TEST_F(Eliminar, ARefusalOrNoSelectionIsReportedAndNothingIsRefreshed) {
    auto* f = Abre();
    Objetos(SqlTablas("Tienda.."), "tipo", {{"Ventas", "U", "dbo"}});
    Selecciona("DTTienda", "Ventas");
    // The drop is refused; the list is not refreshed and keeps its single row.
    conexion->Falla(QStringLiteral("DROP TABLE Ventas"), 3726, QStringLiteral("Referenced by a FOREIGN KEY."));
    m()->mnuEliminar->trigger();
    EXPECT_EQ(conexion->Enviadas, (QStringList{"use Tienda", "DROP TABLE Ventas"}));
    EXPECT_EQ(f->ltvTablas->ListItems().Count(), 1);
    // The failure leaves one default more in the history than a successful drop.
    EXPECT_EQ(puntero.Historia, (QList<int>{vb::vbHourglass, vb::vbDefault, vb::vbDefault}));
    // Nothing selected in the list: nothing is sent, and no box.
    ClicNodo(f, "DTTienda");
    conexion->Enviadas.clear();
    // The handler is called directly, since the action is not enabled without a selection.
    m()->mnuEliminar_Click();
    EXPECT_TRUE(conexion->Enviadas.isEmpty());
    // The only box is the one from the refusal: no selection adds none.
    EXPECT_EQ(TextosCajas(), QStringList{" Error Nº:3726 (Referenced by a FOREIGN KEY.)."});
    EXPECT_EQ(puntero.actual, vb::vbDefault);
}
