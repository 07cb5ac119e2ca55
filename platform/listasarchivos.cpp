/*
 * Drive and folder lists over the local file system, kept in step by the windows that use them.
 * ListaCarpetas keeps the full path of each row in rutas_ and the number of chain rows (root down
 * to the shown folder) in arriba_, so a public index is the row minus arriba_. Path normalises and
 * checks a folder, and Llena rebuilds both the items and rutas_ from ruta_ before Change is
 * raised. Key handling raises Click only when EligePorTeclado sees the selected row move.
 */
#include "platform/listasarchivos.h"

#include "platform/errores.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

// A path in the platform's own separators, without a trailing one except
// at a root.
QString Normaliza(const QString& ruta) {
    QString limpia = QDir::cleanPath(QDir::fromNativeSeparators(ruta));
    // QDir::cleanPath turns "C:\" into "C:", which would name the drive's current folder rather
    // than its root.
    if (limpia.endsWith(u':')) limpia += u'/';  // "C:" alone is that drive's root
    return QDir::toNativeSeparators(limpia);
}

QString NombreCarpeta(const QString& ruta) {
    const QFileInfo info(QDir::fromNativeSeparators(ruta));
    // A root has an empty file name, so its whole path is shown instead, such as "C:\" or "/".
    const QString nombre = info.fileName();
    return nombre.isEmpty() ? ruta : nombre;
}

}  // namespace

bool EligePorTeclado(const QListWidget* lista, const std::function<void()>& tecla) {
    const auto elegida = [lista] {
        const QListWidgetItem* item = lista->currentItem();
        // A current item that is not selected counts as no choice (-1).
        return item && item->isSelected() ? lista->row(item) : -1;
    };
    const int antes = elegida();
    tecla();
    const int despues = elegida();
    return despues >= 0 && despues != antes;
}

QString CarpetaInicial() {
    const QString actual = QDir::currentPath();
    if (QDir::isAbsolutePath(actual)) return actual;
    const QString casa = QDir::homePath();
    return QFileInfo(casa).isDir() ? casa : QDir::rootPath();
}

// ---- Drives ----

ListaUnidades::ListaUnidades(QWidget* padre) : QComboBox(padre) {
    for (const QFileInfo& raiz : QDir::drives()) addItem(UnidadDe(raiz.absoluteFilePath()));
    Drive(CarpetaInicial());
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
}

QString ListaUnidades::UnidadDe(const QString& ruta) {
    const QString r = QDir::fromNativeSeparators(ruta);
    // "d:\Data" gives "D:"; any path without a colon as its second character gives "/".
    if (r.size() >= 2 && r[1] == u':') return r.left(2).toUpper();
    return QStringLiteral("/");
}

QString ListaUnidades::Drive() const { return currentText(); }

void ListaUnidades::Drive(const QString& ruta) {
    const QString unidad = UnidadDe(ruta);
    // MatchFixedString compares without case; a drive not yet listed is appended, so
    // setCurrentIndex always gets a valid row.
    int i = findText(unidad, Qt::MatchFixedString);
    if (i < 0) {
        addItem(unidad);
        i = count() - 1;
    }
    setCurrentIndex(i);
}

// ---- Folders ----

ListaCarpetas::ListaCarpetas(QWidget* padre) : QListWidget(padre) {
    ruta_ = Normaliza(CarpetaInicial());
    Llena();
    connect(this, &QListWidget::itemClicked, this, [this] { emit Click(); });
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QByteArray nombre = (objectName() + QStringLiteral("_DblClick")).toUtf8();
        AtrapaControl(nombre.constData(), [&] {
            const int fila = row(item);
            // Opening the row of the folder already shown would only refill the list to the same
            // state.
            if (fila >= 0 && fila < rutas_.size() && rutas_[fila] != ruta_) Path(rutas_[fila]);
        });
    });
}

void ListaCarpetas::keyPressEvent(QKeyEvent* e) {
    const QString ruta = ruta_;
    // Enter opens the folder (Change): the row its opening selects is no choice.
    if (EligePorTeclado(this, [&] { QListWidget::keyPressEvent(e); }) && ruta_ == ruta) emit Click();
}

void ListaCarpetas::Path(const QString& ruta) {
    QString destino = ruta;
    const QString r = QDir::fromNativeSeparators(ruta);
    const bool unidadSola = r == QLatin1String("/") || (r.size() == 2 && r[1] == u':');
    if (unidadSola) {
        // A drive alone: its current folder when it is the current drive.
        const QString actual = CarpetaInicial();
        const bool mismaUnidad = r == QLatin1String("/") ? !actual.contains(u':')
                                                          : actual.startsWith(r, Qt::CaseInsensitive);
        // With the current folder "C:\Work", "C:" opens "C:\Work" and "D:" opens "D:/".
        destino = mismaUnidad ? actual : r + u'/';
    }
    const QFileInfo info(QDir::fromNativeSeparators(destino));
    if (!info.isDir() || !QDir(info.absoluteFilePath()).isReadable())
        Falla(76, QStringLiteral("Path not found: '%1'").arg(ruta));
    const QString nueva = Normaliza(info.absoluteFilePath());
    // The same folder after normalising: no refill and no Change.
    if (nueva == ruta_) return;
    ruta_ = nueva;
    Llena();
    emit Change();
}

void ListaCarpetas::Llena() {
    clear();
    rutas_.clear();
    // The chain from the root down to the folder itself.
    QStringList cadena;
    QDir d(QDir::fromNativeSeparators(ruta_));
    for (;;) {
        // For "C:\A\B" the chain is "C:\", "C:\A", "C:\A\B", so arriba_ is 3; each level is
        // indented two more blanks.
        cadena.prepend(Normaliza(d.absolutePath()));
        if (d.isRoot() || !d.cdUp()) break;
    }
    arriba_ = int(cadena.size());
    for (int i = 0; i < cadena.size(); ++i) {
        auto* item = new QListWidgetItem(QString(i * 2, u' ') + NombreCarpeta(cadena[i]), this);
        item->setToolTip(cadena[i]);
        rutas_.append(cadena[i]);
    }
    const QDir actual(QDir::fromNativeSeparators(ruta_));
    const QStringList hijas =
        actual.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& hija : hijas) {
        const QString completa = Normaliza(actual.absoluteFilePath(hija));
        auto* item = new QListWidgetItem(QString(arriba_ * 2, u' ') + hija, this);
        item->setToolTip(completa);
        rutas_.append(completa);
    }
    // Row arriba_ - 1 is the shown folder itself, index -1.
    setCurrentRow(arriba_ - 1);
}

int ListaCarpetas::ListIndex() const {
    const int fila = currentRow();
    // With arriba_ 3, row 4 is index 1, row 2 is -1 and row 0, the root, is -3.
    return fila < 0 ? -1 : fila - arriba_;
}

int ListaCarpetas::ListCount() const { return int(rutas_.size()) - arriba_; }

QString ListaCarpetas::List(int indice) const {
    const int fila = FilaDe(indice);
    // FilaDe adds arriba_: with arriba_ 3, index -3 is row 0 and index -4 fails.
    if (fila < 0 || fila >= rutas_.size()) Falla(9, DescripcionError(9));
    return rutas_[fila];
}
