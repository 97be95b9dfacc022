#pragma once

#include <QObject>

class QAbstractItemView;

// Keeps a table's newest row in view while the table changes size or grows: as long as the view
// shows its end, its vertical scroll bar follows the end of its range. Scrolling away from the
// end lets the rows stay where the pupil put them until the end is shown again.
class NewestRowFollower : public QObject
{
    Q_OBJECT

public:
    explicit NewestRowFollower(QAbstractItemView* view);

private:
    bool following_ = true;
};
