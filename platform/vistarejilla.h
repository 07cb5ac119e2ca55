#pragma once
// What every grid of the program shares: Tab and Shift+Tab go through the
// cells of the columns shown, row after row, and never round. Past the last
// cell Tab leaves the grid for the next control of the window, and before
// the first Shift+Tab leaves it for the previous one; the arrows and the
// page keys move inside.

#include <QTableView>

class VistaRejilla : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    // Tab and Shift+Tab: the next or previous cell shown; none past the last
    // cell or before the first, where Qt's own view would go round.
    QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers teclas) override;
};
