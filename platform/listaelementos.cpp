/*
 * Backs a report-style list view with a flat table model that either holds its own rows or reads
 * them from a shared source, and hands out item handles made of the list, a 0-based row and the
 * model's generation. ElementosLista and ElementoLista reach the model through the view's modelo_
 * and turn its 0-based rows and columns into positions counted from 1. Every replacement of the
 * content moves the generation on, which makes older handles fail. The first change to a shown
 * source copies its rows in place, so handles survive it. A nested filling counter turns the
 * per-row notices into one model reset.
 */
#include "platform/listaelementos.h"

#include "platform/errores.h"
#include "platform/raton.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>

#include <vector>

// The rows of a list: those of a source, shown in place, or rows of its own
// kept in a vector, each with its key in a key-to-row table. The table of a
// source's keys is made the first time a key is looked up.
class ModeloElementos : public QAbstractTableModel {
public:
    struct Fila {
        QString clave;
        QStringList celdas;  // text, then the sub-items
    };

    // encabezados_ starts as columnas empty headers, and its size fixes the column count for the
    // model's life; every own row gets that many cells.
    explicit ModeloElementos(int columnas, QObject* padre)
        : QAbstractTableModel(padre), encabezados_(columnas) {}

    // A flat table: only the invisible root has rows, so the tree view draws no children.
    int rowCount(const QModelIndex& padre = {}) const override { return padre.isValid() ? 0 : Cuenta(); }
    int columnCount(const QModelIndex& padre = {}) const override {
        return padre.isValid() ? 0 : int(encabezados_.size());
    }
    // Only the display role carries text; a row past Cuenta gives an empty variant instead of
    // reaching the rows.
    QVariant data(const QModelIndex& i, int rol) const override {
        if (rol != Qt::DisplayRole || !i.isValid() || i.row() >= Cuenta()) return {};
        return CeldaEn(i.row(), i.column());
    }
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override {
        if (o == Qt::Horizontal && rol == Qt::DisplayRole && seccion >= 0 && seccion < encabezados_.size())
            return encabezados_[seccion];
        return {};
    }

    void Encabezado(int columna, const QString& texto) {
        encabezados_[columna] = texto;
        // While filling, the reset that ends it makes the view read every header again, so no
        // single notice is sent.
        if (relleno_ == 0) emit headerDataChanged(Qt::Horizontal, columna, columna);
    }
    const QString& Encabezado(int columna) const { return encabezados_[columna]; }

    void IniciaRelleno() {
        // Only the outermost filling resets the model: with two nested Relleno the counter goes
        // 0→1 (reset begins), 1→2, 2→1, 1→0 (reset ends).
        if (relleno_++ == 0) beginResetModel();
    }
    void TerminaRelleno() {
        if (--relleno_ == 0) endResetModel();
    }

    void Vacia() { Muestra(nullptr); }

    // The source's rows take the place of every row (none for no source).
    void Muestra(std::shared_ptr<const FuenteElementos> fuente) {
        // Inside a filling the reset has already begun, so it must not be begun again here.
        const bool avisa = relleno_ == 0;
        if (avisa) beginResetModel();
        filas_.clear();
        porClave_.clear();
        fuente_ = std::move(fuente);
        // Without a source the key table is complete (empty); with one it is built on the first
        // FilaDe.
        clavesHechas_ = !fuente_;
        // Every replacement, Clear included, moves the generation on, so a handle taken before it
        // fails in Fila().
        ++generacion_;
        if (avisa) endResetModel();
    }

    void Reserva(qsizetype mas) {
        if (mas <= 0) return;
        filas_.reserve(filas_.size() + size_t(mas));
        porClave_.reserve(porClave_.size() + mas);
    }

    int Agrega(const QString& clave, const QString& texto) {
        // A shown source becomes own rows first, so the new row follows its last one and the key
        // check sees its keys.
        Copia();
        if (porClave_.contains(clave)) FallaNumero(errnum::ClaveRepetida);
        const int fila = int(filas_.size());
        if (relleno_ == 0) beginInsertRows({}, fila, fila);
        Fila& f = filas_.emplace_back();
        f.clave = clave;
        // Every cell starts empty; column 0 takes the text, and the sub-items are set later
        // through Celda.
        f.celdas.resize(encabezados_.size());
        f.celdas[0] = texto;
        // The key maps to the 0-based row, which is the size before the insert: the fourth row
        // added to an empty list gets 3.
        porClave_.insert(clave, fila);
        if (relleno_ == 0) endInsertRows();
        return fila;
    }

    void Celda(int fila, int columna, const QString& texto) {
        Copia();
        filas_[size_t(fila)].celdas[columna] = texto;
        // Inside a filling the final reset covers the change.
        if (relleno_ == 0) {
            const QModelIndex i = index(fila, columna);
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }

    QString ClaveEn(int fila) const { return fuente_ ? fuente_->Clave(fila) : filas_[size_t(fila)].clave; }
    QString CeldaEn(int fila, int columna) const {
        if (fuente_) return fuente_->Celda(fila, columna);
        const QStringList& celdas = filas_[size_t(fila)].celdas;
        // A column beyond the row's cells reads as empty text.
        return columna < celdas.size() ? celdas[columna] : QString();
    }
    int Cuenta() const { return fuente_ ? fuente_->Cuenta() : int(filas_.size()); }
    int FilaDe(const QString& clave) const {
        // Built lazily for a source, with the first row winning for a repeated key; the table is
        // mutable so that this const lookup can fill it. Only a source reaches this, since every
        // path that drops the source sets clavesHechas_.
        if (!clavesHechas_) {
            const int n = fuente_->Cuenta();
            porClave_.reserve(n);
            for (int f = 0; f < n; ++f) {
                const QString clave = fuente_->Clave(f);
                if (!porClave_.contains(clave)) porClave_.insert(clave, f);
            }
            clavesHechas_ = true;
        }
        // -1 for a key not in the list.
        return porClave_.value(clave, -1);
    }
    quint64 Generacion() const { return generacion_; }
    bool Rellenando() const { return relleno_ > 0; }

private:
    // A source's rows become rows of the list's own, in the same places, so
    // that they can be changed or followed by others. Handles stay valid.
    void Copia() {
        // Taking the source out first makes ClaveEn, CeldaEn and Cuenta read the own rows from
        // here on. filas_ is empty at this point, since Muestra cleared it and nothing adds rows
        // while a source is shown.
        if (!fuente_) return;
        const std::shared_ptr<const FuenteElementos> fuente = std::move(fuente_);
        const int n = fuente->Cuenta();
        porClave_.clear();
        filas_.reserve(size_t(n));
        for (int f = 0; f < n; ++f) {
            Fila& fila = filas_.emplace_back();
            fila.clave = fuente->Clave(f);
            // Every column is copied as CeldaEn would read it, so the copied row looks the same.
            for (int c = 0; c < encabezados_.size(); ++c) fila.celdas.append(fuente->Celda(f, c));
            if (!porClave_.contains(fila.clave)) porClave_.insert(fila.clave, f);
        }
        // No reset and no generation change: the rows keep their places and texts, so the view and
        // the handles stay as they are.
        clavesHechas_ = true;
    }

    std::shared_ptr<const FuenteElementos> fuente_;
    std::vector<Fila> filas_;
    mutable QHash<QString, int> porClave_;
    // True when porClave_ holds the key of every row shown.
    mutable bool clavesHechas_ = true;
    QStringList encabezados_;
    quint64 generacion_ = 0;
    // Depth of nested fillings; above 0 no row, cell or header notices are sent.
    int relleno_ = 0;
};

// ---- ElementoLista ----

ElementoLista::ElementoLista(const ListaElementos* lista, int fila)
    : lista_(const_cast<ListaElementos*>(lista)), fila_(fila), generacion_(lista->modelo_->Generacion()) {}

// Checks the handle on each use. An empty or dead list fails as not set; another generation or a
// row now out of range fails as not found. A handle from Add on row 3 at generation 5 fails after
// Clear (generation 6), even when a new row 3 exists.
int ElementoLista::Fila() const {
    if (lista_.isNull()) FallaNumero(errnum::ObjetoNoEstablecido);
    if (generacion_ != lista_->modelo_->Generacion() || fila_ < 0 || fila_ >= lista_->modelo_->Cuenta())
        FallaNumero(errnum::NodoNoHallado);
    return fila_;
}

QString ElementoLista::Key() const {
    const int f = Fila();
    return lista_->modelo_->ClaveEn(f);
}
QString ElementoLista::Text() const {
    const int f = Fila();
    return lista_->modelo_->CeldaEn(f, 0);
}
void ElementoLista::Text(const QString& texto) {
    const int f = Fila();
    lista_->modelo_->Celda(f, 0, texto);
}

QString ElementoLista::SubItems(int i) const {
    const int f = Fila();
    // Column 0 is the text, so with 3 columns the sub-items are 1 and 2.
    if (i < 1 || i >= lista_->Columnas()) FallaNumero(errnum::ValorNoValido);
    return lista_->modelo_->CeldaEn(f, i);
}

void ElementoLista::SubItems(int i, const QString& texto) {
    const int f = Fila();
    if (i < 1 || i >= lista_->Columnas()) FallaNumero(errnum::ValorNoValido);
    lista_->modelo_->Celda(f, i, texto);
}

bool ElementoLista::Selected() const {
    const int f = Fila();
    // During a filling the model is inside a reset and the selection does not match the rows yet,
    // so nothing reads as selected.
    if (lista_->modelo_->Rellenando()) return false;
    return lista_->selectionModel()->isRowSelected(f, {});
}

void ElementoLista::Selected(bool si) {
    const int f = Fila();
    if (lista_->modelo_->Rellenando()) return;  // the view takes the rows when the filling ends
    const QModelIndex i = lista_->modelo_->index(f, 0);
    // Selecting also makes the row the current one and clears any other, keeping at most one
    // selected row.
    if (si)
        lista_->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        lista_->selectionModel()->select(i, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

// Rows are 0-based inside; positions count from 1.
int ElementoLista::Index() const { return Fila() + 1; }

// ---- ElementosLista ----

void ElementosLista::Clear() { lista_->modelo_->Vacia(); }

ElementoLista ElementosLista::Add(const QString& clave, const QString& texto) {
    return ElementoLista(lista_, lista_->modelo_->Agrega(clave, texto));
}

void ElementosLista::Muestra(std::shared_ptr<const FuenteElementos> fuente) {
    lista_->modelo_->Muestra(std::move(fuente));
}

int ElementosLista::Count() const { return lista_->modelo_->Cuenta(); }
bool ElementosLista::Existe(const QString& clave) const { return lista_->modelo_->FilaDe(clave) >= 0; }

ElementoLista ElementosLista::Item(int indice) const {
    // Position 1 is row 0.
    if (indice < 1 || indice > Count()) FallaNumero(errnum::NodoNoHallado);
    return ElementoLista(lista_, indice - 1);
}

ElementoLista ElementosLista::Item(const QString& clave) const {
    const int f = lista_->modelo_->FilaDe(clave);
    if (f < 0) FallaNumero(errnum::NodoNoHallado);
    return ElementoLista(lista_, f);
}

// ---- ListaElementos ----

ListaElementos::ListaElementos(int columnas, QWidget* padre)
    : QTreeView(padre), modelo_(new ModeloElementos(columnas, this)) {
    setModel(modelo_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    // No sorting and no movable sections keep view rows and columns equal to model rows and
    // columns, which handles and Encabezado rely on.
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list raises no context menu and passes none on, so right clicks reach the code only as
    // MouseDown.
    setContextMenuPolicy(Qt::PreventContextMenu);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
}

ListaElementos::~ListaElementos() = default;

int ListaElementos::Columnas() const { return modelo_->columnCount(); }

QString ListaElementos::Encabezado(int k) const {
    // k counts from 1; the model's columns count from 0.
    if (k < 1 || k > Columnas()) FallaNumero(errnum::NodoNoHallado);
    return modelo_->Encabezado(k - 1);
}

void ListaElementos::Encabezado(int k, const QString& texto) {
    if (k < 1 || k > Columnas()) FallaNumero(errnum::NodoNoHallado);
    modelo_->Encabezado(k - 1, texto);
}

ElementoLista ListaElementos::SelectedItem() const {
    // While filling, the selection does not match the rows yet, so there is no selected item.
    if (modelo_->Rellenando()) return ElementoLista();
    const QModelIndexList filas = selectionModel()->selectedRows();
    if (filas.isEmpty()) return ElementoLista();
    // Single selection, so the first selected row is the only one.
    return ElementoLista(this, filas.first().row());
}

ElementoLista ListaElementos::HitTest(int x, int y) const {
    if (modelo_->Rellenando()) return ElementoLista();
    // x and y are in viewport coordinates, as MouseDown gives them.
    const QModelIndex i = indexAt(QPoint(x, y));
    if (!i.isValid()) return ElementoLista();
    return ElementoLista(this, i.row());
}

ListaElementos::Relleno::Relleno(ListaElementos* lista, qsizetype filas) : lista_(lista) {
    lista->modelo_->IniciaRelleno();
    lista->modelo_->Reserva(filas);
}

ListaElementos::Relleno::~Relleno() {
    // A list destroyed during the filling is not touched; its counter goes with it.
    if (lista_) lista_->modelo_->TerminaRelleno();
}

void ListaElementos::mousePressEvent(QMouseEvent* e) {
    // A MouseDown handler may destroy the list; the guard keeps the code from touching it
    // afterwards.
    QPointer<ListaElementos> yo(this);
    const QPoint p = e->position().toPoint();
    emit MouseDown(BotonRaton(e->button()), TeclasRaton(e->modifiers()), p.x(), p.y());
    if (!yo) return;
    // Other buttons are accepted without the view's handling, so they change neither selection nor
    // current row and do not reach the parent.
    if (e->button() == Qt::LeftButton) QTreeView::mousePressEvent(e);
    else e->accept();
}

void ListaElementos::keyPressEvent(QKeyEvent* e) {
    if (!TeclaDeMenu(e->key(), e->modifiers())) return QTreeView::keyPressEvent(e);
    e->accept();
    const QModelIndex i = currentIndex();
    // Without a current row, or while filling, the key is swallowed and nothing is raised.
    if (!i.isValid() || modelo_->Rellenando()) return;
    scrollTo(i);
    // The point is the centre of the row's first cell in viewport coordinates, as a right click
    // there would give.
    const QPoint p = visualRect(modelo_->index(i.row(), 0)).center();
    emit MouseDown(vb::vbRightButton, 0, p.x(), p.y());
}

void ListaElementos::mouseDoubleClickEvent(QMouseEvent* e) {
    // A second click of another button counts as one more press, so each click of a quick pair
    // raises MouseDown; a left double click keeps the view's own handling.
    if (e->button() != Qt::LeftButton) mousePressEvent(e);
    else QTreeView::mouseDoubleClickEvent(e);
}
