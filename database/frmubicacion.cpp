/*
 * Lets the user pick a folder with a drive list, a folder list and a label that shows the current
 * choice. Changing the drive moves the folder list to that drive, and each folder change or click
 * copies the chosen path into the label. OK stores the label's text in Ubicacion, Cancel empties
 * it, and both unload the window. The window is re-centred each time it is shown.
 */
#include "database/frmubicacion.h"

#include "common/funciones.h"
#include "platform/listasarchivos.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmUbicacion::frmUbicacion() : FormularioUnico(QStringLiteral("frmUbicacion"), Clase::Libre) {
    setWindowTitle(QString::fromUtf8("Ubicación Archivo"));
    auto* capa = new QVBoxLayout(this);
    Frame6 = new QGroupBox(this);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    auto* marco = new QVBoxLayout(Frame6);
    DriveUbicacion = new ListaUnidades(Frame6);
    DriveUbicacion->setObjectName(QStringLiteral("DriveUbicacion"));
    DirUbicacion = new ListaCarpetas(Frame6);
    DirUbicacion->setObjectName(QStringLiteral("DirUbicacion"));
    lblUbicacion = new QLabel(QString::fromUtf8("Ubicación: "), Frame6);
    lblUbicacion->setObjectName(QStringLiteral("lblUbicacion"));
    lblUbicacion->setWordWrap(true);
    marco->addWidget(DriveUbicacion);
    // Only the folder list gets the layout's extra height.
    marco->addWidget(DirUbicacion, 1);
    marco->addWidget(lblUbicacion);

    auto* botones = BotonesAceptarCancelar(this, cmdAceptar, cmdCancelar);
    capa->addWidget(Frame6, 1);
    capa->addLayout(botones);
    resize(380, 380);

    connect(DriveUbicacion, &ListaUnidades::Change, this, &frmUbicacion::DriveUbicacion_Change);
    connect(DirUbicacion, &ListaCarpetas::Change, this, &frmUbicacion::DirUbicacion_Change);
    connect(DirUbicacion, &ListaCarpetas::Click, this, &frmUbicacion::DirUbicacion_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmUbicacion::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmUbicacion::cmdCancelar_Click);
}

void frmUbicacion::Form_Load() {
    // Replaces the label's design caption with the starting folder, so the label always holds a
    // path when OK is pressed.
    Atrapa("Form_Load", [&] { lblUbicacion->setText(DirUbicacion->Path()); });
}

QWidget* frmUbicacion::ControlInicial() { return DirUbicacion; }

void frmUbicacion::showEvent(QShowEvent* e) {
    FormularioUnico::showEvent(e);
    // Form_Activate runs on every show, not just the first one, so the window is re-centred each
    // time.
    Form_Activate();
}

void frmUbicacion::Form_Activate() {
    Atrapa("Form_Activate", [&] {
        // Centred on the screen.
        const QScreen* pantalla = screen();
        if (!pantalla) return;
        const QRect area = pantalla->geometry();
        // Uses the frame geometry so the title bar counts too. For example, a 1920-pixel-wide
        // screen and a 400-pixel frame give x = 0 + (1920 − 400) / 2 = 760.
        move(area.x() + (area.width() - frameGeometry().width()) / 2,
             area.y() + (area.height() - frameGeometry().height()) / 2);
    });
}

void frmUbicacion::DriveUbicacion_Change() {
    Atrapa("DriveUbicacion_Change", [&] { DirUbicacion->Path(DriveUbicacion->Drive()); });
}

void frmUbicacion::DirUbicacion_Change() {
    Atrapa("DirUbicacion_Change", [&] { lblUbicacion->setText(DirUbicacion->Path()); });
}

void frmUbicacion::DirUbicacion_Click() {
    Atrapa("DirUbicacion_Click", [&] {
        // The folders above the open one count as a choice too.
        const int indice = DirUbicacion->ListIndex();
        if (indice != -1) lblUbicacion->setText(DirUbicacion->List(indice));
        else lblUbicacion->setText(DirUbicacion->Path());
    });
}

void frmUbicacion::cmdAceptar_Click() {
    Atrapa("cmdAceptar_Click", [&] {
        // The label's text is the result, so whatever the last change or click put there is what
        // gets handed back.
        Ubicacion = lblUbicacion->text();
        Unload();
    });
}

void frmUbicacion::cmdCancelar_Click() {
    Atrapa("cmdCancelar_Click", [&] {
        Ubicacion.clear();
        Unload();
    });
}
