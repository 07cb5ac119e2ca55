/*
 * Gives every grid a Tab and Shift+Tab step that walks the shown cells row by row and returns an
 * invalid index past either end instead of going round.
 */
#include "platform/vistarejilla.h"

QModelIndex VistaRejilla::moveCursor(CursorAction accion, Qt::KeyboardModifiers teclas) {
    const QModelIndex actual = currentIndex();
    // Without a current cell Qt's own view gives the first one shown.
    if ((accion != MoveNext && accion != MovePrevious) || !actual.isValid() || !model())
        return QTableView::moveCursor(accion, teclas);
    const int filas = model()->rowCount(rootIndex()), columnas = model()->columnCount(rootIndex());
    const int paso = accion == MoveNext ? 1 : -1;
    for (int fila = actual.row(), col = actual.column() + paso; fila >= 0 && fila < filas; col += paso) {
        if (col < 0 || col >= columnas) {
            fila += paso;
            // With 3 columns, Tab from (0,2) reaches col 3, so it moves to row 1 with col -1, and
            // col 0 is checked next.
            col = paso > 0 ? -1 : columnas;
            continue;
        }
        if (!isColumnHidden(col) && !isRowHidden(fila)) return model()->index(fila, col, rootIndex());
    }
    return {};
}
