/*
 * Builds and runs the table designer: a name and data-filegroup row above three tabs for the
 * columns grid, the keys and indexes, and the relations. The designs live in arrays of 201 rows:
 * ArrayCampos is bound to the columns grid, and slot 0 of ArrayIndices and of ArrayRelaciones feed
 * the keys and relations grids. Form_Load gives a new table empty arrays and reads an existing one
 * from the catalog, recording in CargaIncompleta whether any failure was reported meanwhile. On
 * closing, Form_QueryUnload commits the cell being edited; Form_Unload then asks whether to save,
 * marks the rows' states, runs ActualizaLaTabla and refreshes the explorer's table list. Tablas
 * holds the open designer windows.
 */
#include "tabledesigner/frmtabla.h"

#include "common/funciones.h"
#include "common/texto.h"
#include "explorer/consolasql.h"
#include "explorer/frmadministrador.h"
#include "platform/arbolnodos.h"
#include "platform/controlpestanas.h"
#include "platform/rejilladatos.h"
#include "tabledesigner/bd_sql.h"
#include "tabledesigner/textosddl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The shared list of designer windows. Its QPointer entries become null when their window is
// destroyed.
ArrayTablas Tablas;

QPointer<frmTabla>& ArrayTablas::operator()(int n) {
    // Only 0 to Ultimo is accepted; any other index raises FueraDeIntervalo instead of reading
    // outside elementos_.
    if (n < 0 || n > Ultimo) FallaNumero(errnum::FueraDeIntervalo);
    return elementos_[static_cast<size_t>(n)];
}

namespace {

// Returns the pointer it was given, so each widget is created and named in one expression; the
// names are read as Latin-1.
template <class W>
W* Control(W* w, const char* nombre) {
    w->setObjectName(QString::fromLatin1(nombre));
    return w;
}

// Bounds of the arrays a design is made of.
constexpr int kUltimaFila = 200;
// Last column indexes, so the field array has 11 columns (0 to 10), although the columns grid
// shows 8 of them.
constexpr int kUltimaColumnaCampos = 10;
constexpr int kUltimaColumnaIndices = 2;
constexpr int kUltimaColumnaRelaciones = 4;

// Rows 0 to kUltimaFila and columns 0 to ultimaColumna; for example, NuevoArray(2) gives 201 rows
// by 3 columns.
ArrayDatos NuevoArray(int ultimaColumna) {
    auto a = std::make_shared<GridDataArray>();
    a->Redimensiona(0, kUltimaFila, 0, ultimaColumna);
    return a;
}

}  // namespace

frmTabla::frmTabla() : Formulario(QStringLiteral("frmTabla"), Clase::Hija) {
    setWindowTitle(QStringLiteral("Tabla"));
    // The widgets are built first; the Conecta calls come after, once the controls they work on
    // exist.
    ConstruyeTabla();
    ConectaRejilla();
    ConectaIndices();
    ConectaRelaciones();
    resize(sizeHint());
}

void frmTabla::ConstruyeTabla() {
    auto* capa = new QVBoxLayout(this);

    fraBaseDatos = Control(new QGroupBox(this), "fraBaseDatos");
    auto* arriba = new QGridLayout(fraBaseDatos);
    lblNombre = Control(new QLabel(QStringLiteral("Nombre:"), fraBaseDatos), "lblNombre");
    txtNombreTabla = Control(new QLineEdit(fraBaseDatos), "txtNombreTabla");
    txtNombreTabla->setMinimumWidth(240);
    lblGrupo = Control(new QLabel(QStringLiteral("Grupo de archivo de datos:"), fraBaseDatos), "lblGrupo");
    cboGrupoArchivoDatos = Control(new QComboBox(fraBaseDatos), "cboGrupoArchivoDatos");
    cboGrupoArchivoDatos->setMinimumWidth(160);
    arriba->addWidget(lblNombre, 0, 0);
    arriba->addWidget(txtNombreTabla, 0, 1);
    arriba->addWidget(lblGrupo, 0, 2);
    arriba->addWidget(cboGrupoArchivoDatos, 0, 3);
    arriba->setColumnStretch(1, 1);
    capa->addWidget(fraBaseDatos);

    SSTabIndicesRelaciones = Control(new ControlPestanas(this), "SSTabIndicesRelaciones");
    SSTabIndicesRelaciones->addTab(ConstruyePaginaCampos(), QStringLiteral("Campos"));
    SSTabIndicesRelaciones->addTab(ConstruyePaginaIndices(), QStringLiteral("Claves e índices"));
    SSTabIndicesRelaciones->addTab(ConstruyePaginaRelaciones(), QStringLiteral("Relaciones"));
    capa->addWidget(SSTabIndicesRelaciones, 1);
}

QWidget* frmTabla::ConstruyePaginaCampos() {
    auto* pagina = new QWidget;
    auto* capa = new QVBoxLayout(pagina);
    TDBGridTabla = Control(new RejillaDatos(8, pagina), "TDBGridTabla");
    const char* titulos[] = {"Estado", "Nombre de Campo", "Tipo de dato", "Longitud", "Precisión",
                             "Escala", "Valor Nulo", "Valor Predeterminado"};
    // One caption for each of the grid's 8 columns, in column order.
    for (int k = 0; k < 8; ++k) TDBGridTabla->Columns(k).Caption(QString::fromUtf8(titulos[k]));
    // The row state is the design's own bookkeeping.
    TDBGridTabla->Columns(EstadoCampo).Visible(false);
    TDBGridTabla->Columns(ValorNulo).CasillaVerificacion(true);
    // The type cell stores the type's code and shows its name.
    for (const TipoColumna& tipo : TiposColumna()) TDBGridTabla->Columns(TipoDato).ValueItems().Add(tipo.Codigo, tipo.Nombre);
    const std::pair<int, int> anchos[] = {{NombreCampo, 160}, {TipoDato, 120}, {Longitud, 70}, {Precision, 70},
                                          {Escala, 60},       {ValorNulo, 75}, {ValorPredeterminado, 150}};
    for (const auto& [columna, ancho] : anchos) TDBGridTabla->Columns(columna).Width(ancho);
    cmdEliminarFila = Control(new QPushButton(QStringLiteral("Eliminar fila"), pagina), "cmdEliminarFila");
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdEliminarFila);
    capa->addWidget(TDBGridTabla, 1);
    capa->addLayout(botones);
    return pagina;
}

QWidget* frmTabla::ConstruyePaginaIndices() {
    auto* pagina = new QWidget;
    auto* capa = new QGridLayout(pagina);

    fraIndices = Control(new QGroupBox(pagina), "fraIndices");
    auto* capaIndices = new QHBoxLayout(fraIndices);
    lblIndices = Control(new QLabel(QStringLiteral("Indice Seleccionado:"), fraIndices), "lblIndices");
    cboIndices = Control(new QComboBox(fraIndices), "cboIndices");
    cboIndices->setMinimumWidth(200);
    // Placed in the page rather than in fraIndices, so HabilitaIndices can disable the frame while
    // this button stays usable.
    cmdNuevoIndice = Control(new QPushButton(QStringLiteral("&Numevo"), pagina), "cmdNuevoIndice");
    cmdEliminarIndice = Control(new QPushButton(QStringLiteral("&Eliminar"), pagina), "cmdEliminarIndice");
    capaIndices->addWidget(lblIndices);
    capaIndices->addWidget(cboIndices, 1);
    // Outside the frame: a new index can be made while there is none.
    auto* filaIndices = new QHBoxLayout;
    filaIndices->addWidget(fraIndices, 1);
    filaIndices->addWidget(cmdNuevoIndice);
    filaIndices->addWidget(cmdEliminarIndice);
    capa->addLayout(filaIndices, 0, 0, 1, 2);

    fraNombreIndice = Control(new QGroupBox(pagina), "fraNombreIndice");
    auto* capaNombre = new QGridLayout(fraNombreIndice);
    lblNombreIndice = Control(new QLabel(QStringLiteral("Nombre Indice:"), fraNombreIndice), "lblNombreIndice");
    txtNombreIndice = Control(new QLineEdit(fraNombreIndice), "txtNombreIndice");
    fraTipoIndice = Control(new QGroupBox(QStringLiteral(" Tipo "), fraNombreIndice), "fraTipoIndice");
    auto* capaTipo = new QHBoxLayout(fraTipoIndice);
    optClavePrimaria = Control(new QRadioButton(QStringLiteral("Clave Principal"), fraTipoIndice), "optClavePrimaria");
    optIndice = Control(new QRadioButton(QStringLiteral("Indice"), fraTipoIndice), "optIndice");
    capaTipo->addWidget(optClavePrimaria);
    capaTipo->addWidget(optIndice);
    chkIndiceUnico = Control(new QCheckBox(QStringLiteral("Indice Unico"), fraNombreIndice), "chkIndiceUnico");
    chkAgrupado = Control(new QCheckBox(QStringLiteral("Indice Agrupado"), fraNombreIndice), "chkAgrupado");
    lblFillFactor = Control(new QLabel(QStringLiteral("Factor Relleno:"), fraNombreIndice), "lblFillFactor");
    txtFillFactor = Control(new QLineEdit(fraNombreIndice), "txtFillFactor");
    txtFillFactor->setMaximumWidth(60);
    capaNombre->addWidget(lblNombreIndice, 0, 0);
    capaNombre->addWidget(txtNombreIndice, 0, 1, 1, 3);
    capaNombre->addWidget(fraTipoIndice, 1, 0, 1, 4);
    capaNombre->addWidget(chkIndiceUnico, 2, 0, 1, 2);
    capaNombre->addWidget(chkAgrupado, 2, 2, 1, 2);
    capaNombre->addWidget(lblFillFactor, 3, 0);
    capaNombre->addWidget(txtFillFactor, 3, 1);

    // Inside fraNombreIndice, so disabling that frame in HabilitaIndices disables the filegroup
    // list as well.
    fraGrupo = Control(new QGroupBox(QStringLiteral(" Grupo de archivos de indices  "), fraNombreIndice), "fraGrupo");
    auto* capaGrupo = new QVBoxLayout(fraGrupo);
    Frame2 = Control(new QGroupBox(fraGrupo), "Frame2");
    Frame2->setFlat(true);
    auto* capaFrame2 = new QHBoxLayout(Frame2);
    Label3 = Control(new QLabel(QStringLiteral("Grupo:"), Frame2), "Label3");
    cboGrupoArchivoIndices = Control(new QComboBox(Frame2), "cboGrupoArchivoIndices");
    capaFrame2->addWidget(Label3);
    capaFrame2->addWidget(cboGrupoArchivoIndices, 1);
    capaGrupo->addWidget(Frame2);
    capaNombre->addWidget(fraGrupo, 4, 0, 1, 4);
    capaNombre->setRowStretch(5, 1);
    capa->addWidget(fraNombreIndice, 1, 0);

    auto* columnas = new QVBoxLayout;
    lblClavesPrincipales = Control(new QLabel(QStringLiteral("Claves Principales"), pagina), "lblClavesPrincipales");
    TDBGridIndices = Control(new RejillaDatos(2, pagina), "TDBGridIndices");
    TDBGridIndices->Columns(0).Caption(QStringLiteral("Estado"));
    TDBGridIndices->Columns(1).Caption(QStringLiteral("Nombre de Campo"));
    // The hidden column 0 is the state of each key row, as in the columns grid.
    TDBGridIndices->Columns(0).Visible(false);
    TDBGridIndices->Columns(1).Width(200);
    columnas->addWidget(lblClavesPrincipales);
    columnas->addWidget(TDBGridIndices, 1);
    capa->addLayout(columnas, 1, 1);
    capa->setColumnStretch(1, 1);
    return pagina;
}

QWidget* frmTabla::ConstruyePaginaRelaciones() {
    auto* pagina = new QWidget;
    auto* capa = new QVBoxLayout(pagina);

    fraRelaciones = Control(new QGroupBox(pagina), "fraRelaciones");
    auto* capaRelaciones = new QHBoxLayout(fraRelaciones);
    lblRelaciones = Control(new QLabel(QStringLiteral("Relación Seleccionada:"), fraRelaciones), "lblRelaciones");
    cboRelaciones = Control(new QComboBox(fraRelaciones), "cboRelaciones");
    cboRelaciones->setMinimumWidth(200);
    cmdNuevaRelacion = Control(new QPushButton(QStringLiteral("&Nueva"), pagina), "cmdNuevaRelacion");
    cmdEliminarRelacion = Control(new QPushButton(QStringLiteral("&Eliminar"), pagina), "cmdEliminarRelacion");
    capaRelaciones->addWidget(lblRelaciones);
    capaRelaciones->addWidget(cboRelaciones, 1);
    auto* filaRelaciones = new QHBoxLayout;
    filaRelaciones->addWidget(fraRelaciones, 1);
    filaRelaciones->addWidget(cmdNuevaRelacion);
    filaRelaciones->addWidget(cmdEliminarRelacion);
    capa->addLayout(filaRelaciones);

    fraNombreRelacion = Control(new QGroupBox(pagina), "fraNombreRelacion");
    auto* capaNombre = new QGridLayout(fraNombreRelacion);
    lblNombreRelacion = Control(new QLabel(QStringLiteral("Nombre Relación:"), fraNombreRelacion), "lblNombreRelacion");
    txtNombreRelacion = Control(new QLineEdit(fraNombreRelacion), "txtNombreRelacion");
    lblExterna = Control(new QLabel(QStringLiteral("Tabla externa:"), fraNombreRelacion), "lblExterna");
    cboExterna = Control(new QComboBox(fraNombreRelacion), "cboExterna");
    cboExterna->setMinimumWidth(200);
    lblClavesExterna = Control(new QLabel(QStringLiteral("Claves Expternas"), fraNombreRelacion), "lblClavesExterna");
    // A child of fraNombreRelacion, so HabilitaRelaciones disables the grid together with that
    // frame.
    TDBGridRelaciones = Control(new RejillaDatos(4, fraNombreRelacion), "TDBGridRelaciones");
    TDBGridRelaciones->Columns(0).Caption(QStringLiteral("Estado"));
    TDBGridRelaciones->Columns(1).Caption(QStringLiteral("Campo"));
    TDBGridRelaciones->Columns(2).Caption(QStringLiteral("Campo externo"));
    TDBGridRelaciones->Columns(3).Caption(QStringLiteral("Tabla externa"));
    // The referenced table is the same for every pair: the list above shows it.
    TDBGridRelaciones->Columns(0).Visible(false);
    TDBGridRelaciones->Columns(3).Visible(false);
    TDBGridRelaciones->Columns(1).Width(200);
    TDBGridRelaciones->Columns(2).Width(200);
    capaNombre->addWidget(lblNombreRelacion, 0, 0);
    capaNombre->addWidget(txtNombreRelacion, 0, 1);
    capaNombre->addWidget(lblExterna, 1, 0);
    capaNombre->addWidget(cboExterna, 1, 1);
    capaNombre->addWidget(lblClavesExterna, 2, 0, 1, 2);
    capaNombre->addWidget(TDBGridRelaciones, 3, 0, 1, 2);
    capaNombre->setColumnStretch(1, 1);
    capa->addWidget(fraNombreRelacion, 1);
    return pagina;
}

// ---- Loading ----

ArrayDatos& frmTabla::Creada(ArrayDatos& matriz, int columnas) {
    // An existing array is kept with its contents; only a null one is replaced by a new, empty
    // design array.
    if (!matriz) matriz = NuevoArray(columnas);
    return matriz;
}

void frmTabla::Form_Load() {
    Atrapa("Form_Load", [&] {
        EstableceLeft(0);
        BaseDatos = NombreNodo;
        SSTabIndicesRelaciones->PestañaActual(0);
        CargaGrupoArchivos();
        // The table's collation starts as the database's.
        IntercalacionBD = DameIntercalacion(BaseDatos);
        Intercalacion = IntercalacionBD;
        if (TablaNueva) {
            txtNombreTabla->setEnabled(true);
            // A new table starts with empty arrays and no indexes or relations. The keys grid is
            // not bound here: HabilitaIndices gives it an empty array because NumeroIndices is 0.
            ArrayCampos = NuevoArray(kUltimaColumnaCampos);
            ArrayIndices(0, 0) = NuevoArray(kUltimaColumnaIndices);
            ArrayRelaciones(0, 0) = NuevoArray(kUltimaColumnaRelaciones);
            NumeroIndices = 0;
            NumeroRelaciones = 0;
            TDBGridTabla->MatrizEnlazada(ArrayCampos);
            TDBGridRelaciones->MatrizEnlazada(ArrayRelaciones(0, 0));
            // A new table can reference the tables listed from its first design;
            // without the explorer there is no list to offer.
            if (frmAdministrador::SiExiste()) CargaTablasExternas(cboExterna, NombreTabla);
        } else {
            txtNombreTabla->setText(NombreTabla);
            txtNombreTabla->setEnabled(false);
            // Failures reported from here to the count below, in any capture or list load, mark
            // the design as incomplete.
            const qint64 fallosAntes = FallosNotificados();
            CapturaCampos_SQL(txtNombreTabla->text());
            CapturaIndices_SQL(txtNombreTabla->text());
            CapturaRelaciones_SQL(txtNombreTabla->text());
            DimeGrupoFicheros();
            // Form_Unload compares the name box with this to tell a renamed table.
            NombreTablaInicial = txtNombreTabla->text();
            // A table the catalog no longer holds is designed as a new one:
            // its grid has the rows of one, and the save creates it.
            TDBGridTabla->MatrizEnlazada(Creada(ArrayCampos, kUltimaColumnaCampos));
            CargaIndices();
            CargaRelaciones();
            CargaValoresIndices();
            CargaTablasExternas(cboExterna, NombreTabla);
            CargaIncompleta = FallosNotificados() != fallosAntes;
            // Creada is needed because the captures may leave an array null when the table has no
            // indexes or relations.
            TDBGridIndices->MatrizEnlazada(Creada(ArrayIndices(0, 0), kUltimaColumnaIndices));
            TDBGridRelaciones->MatrizEnlazada(Creada(ArrayRelaciones(0, 0), kUltimaColumnaRelaciones));
            if (cboIndices->count() > 0) cboIndices->setCurrentIndex(0);
            if (cboRelaciones->count() > 0) cboRelaciones->setCurrentIndex(0);
            fraTipoIndice->setEnabled(false);
        }
        // Run after the counts are final, for both kinds of table.
        HabilitaIndices();
        HabilitaRelaciones();
        // A design that misses part of its table has nothing to save until an edit.
        Modificado = !CargaIncompleta;
    });
}

void frmTabla::HabilitaIndices() {
    const bool hay = NumeroIndices != 0;
    // cmdNuevoIndice is not in the list, so a first index can still be made; disabling
    // fraNombreIndice also disables its type, checkboxes and filegroup list.
    for (QWidget* w : std::initializer_list<QWidget*>{lblNombreIndice, fraNombreIndice, lblIndices, fraIndices,
                                                      cmdEliminarIndice})
        w->setEnabled(hay);
    // Without an index the keys grid has nothing to edit: it shows no rows.
    if (!hay) TDBGridIndices->MatrizEnlazada(std::make_shared<GridDataArray>());
}

void frmTabla::HabilitaRelaciones() {
    const bool hay = NumeroRelaciones != 0;
    // cmdNuevaRelacion stays enabled; cboExterna and TDBGridRelaciones are disabled along with
    // fraNombreRelacion.
    for (QWidget* w : std::initializer_list<QWidget*>{lblNombreRelacion, fraNombreRelacion, lblRelaciones, lblExterna,
                                                      fraRelaciones, cmdEliminarRelacion})
        w->setEnabled(hay);
}

void frmTabla::CargaGrupoArchivos() {
    Atrapa("CargaGrupoArchivos", [&] {
        // GruposFicheros is created empty when null, so the loop below has no rows to read.
        if (!GruposFicheros) GruposFicheros = std::make_shared<GridDataArray>();
        // Filling the lists is not choosing in them.
        const QSignalBlocker datos(cboGrupoArchivoDatos);
        const QSignalBlocker indices(cboGrupoArchivoIndices);
        // Only the rows the array has: one never filled has none. Each entry
        // shows its name trimmed and keeps the catalog's own beside it, as
        // the lists of databases do (BaseDatosDe): statements name that one.
        const int ultima = std::min(199, GruposFicheros->FilaSuperior());
        for (int fila = std::max(0, GruposFicheros->FilaInferior()); fila <= ultima; ++fila) {
            const QString grupo = GruposFicheros->LeeCelda(fila, 0);
            if (Trim(grupo).isEmpty()) continue;
            cboGrupoArchivoDatos->addItem(Trim(grupo), grupo);
            cboGrupoArchivoIndices->addItem(Trim(grupo), grupo);
        }
    });
}

// Texts are set again at every activation, so a language change shows up when the window is next
// activated.
void frmTabla::Form_Activate() { PonIdioma(); }

// Where the work starts: a new table's name, else the page shown.
QWidget* frmTabla::ControlInicial() {
    // Only the columns page with a still-editable name box starts at the name.
    if (SSTabIndicesRelaciones->PestañaActual() == 0 && txtNombreTabla->isEnabled()) return txtNombreTabla;
    return SSTabIndicesRelaciones->InicioDePagina();
}

// Where each page's work starts. The columns: the grid. The keys and the
// relations: the entry's name, or the button that makes the first. Never the
// filegroup lists nor the lists of indexes and relations: a key there
// changes the design at once.
QWidget* frmTabla::InicioDePagina(const QTabWidget* pestanas, int pagina) {
    if (pestanas != SSTabIndicesRelaciones) return nullptr;
    switch (pagina) {
    // The cast gives both branches the type QWidget*, which the conditional operator needs for its
    // two different pointer types.
    case 1: return txtNombreIndice->isEnabled() ? static_cast<QWidget*>(txtNombreIndice) : cmdNuevoIndice;
    case 2: return txtNombreRelacion->isEnabled() ? static_cast<QWidget*>(txtNombreRelacion) : cmdNuevaRelacion;
    default: return TDBGridTabla;
    }
}

// ---- Closing ----

void frmTabla::Form_QueryUnload(int& Cancel) {
    // Cancel is never set here: this step only commits edits, and Form_Unload decides whether to
    // close.
    Q_UNUSED(Cancel);
    // Moving the cursor away and back stores the cell being edited.
    Atrapa("Form_QueryUnload", [&] {
        const int r = TDBGridTabla->FilaActual();
        // -1 means no current row; row 0 is selected only when the array has rows.
        if (r == -1) {
            // A grid without rows has no row 0.
            if (ArrayCampos && ArrayCampos->Filas() > 0) TDBGridTabla->FilaActual(0);
        } else {
            // Example: from row 3 the cursor goes to 0 and back to 3; from row 0 it goes to 1 and
            // back.
            TDBGridTabla->FilaActual(r == 0 ? 1 : 0);
            TDBGridTabla->FilaActual(r);
        }
        for (RejillaDatos* rejilla : {TDBGridIndices, TDBGridRelaciones}) {
            const int fila = rejilla->FilaActual();
            // Only rows from 1 up are moved away and back, because the cursor can step out to row
            // 0.
            if (fila >= 1) {
                rejilla->FilaActual(0);
                rejilla->FilaActual(fila);
            }
        }
    });
}

void frmTabla::MarcaFilas() {
    // Every row from 0 to kUltimaFila with a non-blank field name: "I" becomes "M", an empty state
    // becomes "I", and any other state is left as it is. Rows without a name are not touched.
    for (int fila = 0; fila <= kUltimaFila; ++fila) {
        if (Trim(ArrayCampos->LeeCelda(fila, NombreCampo)).isEmpty()) continue;
        const QString estado = ArrayCampos->LeeCelda(fila, EstadoCampo);
        if (estado == QLatin1String("I")) ArrayCampos->GrabaCelda(fila, EstadoCampo, QStringLiteral("M"));
        else if (estado.isEmpty()) ArrayCampos->GrabaCelda(fila, EstadoCampo, QStringLiteral("I"));
    }
}

void frmTabla::Form_Unload(int& Cancel) {
    PunteroRaton(vb::vbHourglass);
    Atrapa("Form_Unload", [&] {
        // A renamed table counts as modified even when nothing else changed.
        if (txtNombreTabla->text() != NombreTablaInicial) Modificado = true;
        // An unmodified design closes without asking.
        if (!Modificado) return;
        // Each grid's lost-focus handler runs before the question, so every grid gets its pending
        // edit handled first.
        TDBGridTabla_LostFocus();
        TDBGridIndices_LostFocus();
        TDBGridRelaciones_LostFocus();
        ConIdioma(QStringLiteral("¿Desea Guardar los cambios?"), QStringLiteral("Do you want save the changes?"),
                  [](const QString& t) { Mensaje = t; });
        const int respuesta = MsgBox(Mensaje, vb::vbYesNoCancel + vb::vbQuestion, kProducto);
        if (respuesta == vb::vbCancel) {
            // Back to the columns when they are in sight; from another page
            // the keyboard goes back where it was before the question.
            if (PuedeTomarTeclado(TDBGridTabla)) DaTeclado(TDBGridTabla);
            // Cancel keeps the window open with the design unchanged.
            Cancel = 1;
        } else if (respuesta == vb::vbYes) {
            // Saving an incomplete load is refused and the window stays open; a "No" answer would
            // have closed it unsaved.
            if (CargaIncompleta) {
                MensajeUsuario(QStringLiteral("La tabla no se cargó completamente. No se puede guardar."),
                               QStringLiteral("The table was not loaded completely. It cannot be saved."));
                Cancel = 1;
                return;
            }
            if (Trim(txtNombreTabla->text()).isEmpty()) {
                MensajeUsuario(QStringLiteral("Introduzca Nombre Tabla."), QStringLiteral("Insert Table Name."));
                Cancel = 1;
                DaTeclado(txtNombreTabla);
                return;
            }
            // Slot 0 of NombreTablas takes the typed name before the rows are marked and the save
            // runs.
            NombreTablas(0) = txtNombreTabla->text();
            MarcaFilas();
            // The list is refreshed only when the explorer's selected node has a key starting with
            // "DT" and its parent's database is this one; the node's text is passed to
            // MuestraTablas.
            if (ActualizaLaTabla()) {
                // The list of an open explorer shows this database's tables
                // again; a list of another node stays that node's, and a
                // closed explorer is not made for it.
                frmAdministrador* explorador = frmAdministrador::SiExiste();
                const Nodo nodo = explorador ? explorador->trvBD->SelectedItem() : Nodo();
                if (!nodo.EsNada() && nodo.Key().startsWith(QLatin1String("DT")) && BaseDatosDelPadre(nodo) == BaseDatos)
                    explorador->MuestraTablas(nodo.Text());
            } else {
                // A failed save keeps the window open, so the design is not lost.
                Cancel = 1;
            }
        }
    });
    // Outside Atrapa, so the cursor is restored even when a step inside failed.
    PunteroRaton(vb::vbDefault);
}

