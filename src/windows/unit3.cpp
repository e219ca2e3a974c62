/*
 * Hides the history table on a click and opens the replay of a row by mouse or keyboard. The event
 * filter sees a press on the image first and keeps its point, from which the click handler finds
 * the row. On a row with a replay that handler only starts a timer, so that a double click can
 * still arrive, and showing the window stops a timer left running. Either way of opening a replay
 * closes the window before RowOpened goes out.
 */
#include "windows/unit3.h"

#include "rules/screenlayout.h"
#include "toolkit/tapplication.h"
#include "toolkit/tform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent), Frame(new QWidget(this)) {
    setupUi(this);
    SetupForm(this, QPoint(722, 279));
    connect(Image1, &TImage::Click, this, Handler(this, &TForm3::Image1Click));
    Image1->installEventFilter(this);
    // The frame lies over the image and would otherwise swallow the clicks on the row it marks.
    Frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    Frame->setStyleSheet(QStringLiteral("border: 2px solid #c00000;"));
    Frame->setAttribute(Qt::WA_StyledBackground);
    Frame->hide();
    CloseLater.setSingleShot(true);
    connect(&CloseLater, &QTimer::timeout, this, &TForm3::close);
}

TForm3::~TForm3() {
    if (Form3 == this)
        Form3 = nullptr;
}

int TForm3::RowAt(QPoint at) {
    // Division rounds towards zero, so a point one pixel above the first row would also give row
    // 0; the test of y below keeps it out.
    const int row = (at.y() - HistoryFirstRowY) / HistoryRowHeight;
    return at.y() >= HistoryFirstRowY && row < HistoryRows ? row : -1;
}

void TForm3::Image1Click() {
    // A click on a row with a replay may be the first of a double click.
    if (Replayable(RowAt(Pressed)))
        CloseLater.start(QApplication::doubleClickInterval());
    else
        close();
}

void TForm3::SetReplayable(std::vector<bool> rows) {
    Rows = std::move(rows);
    int first = -1;
    for (int row = 0; row < static_cast<int>(Rows.size()) && first < 0; ++row)
        if (Rows[static_cast<std::size_t>(row)])
            first = row;
    ChooseRow(first);
}

bool TForm3::Replayable(int row) const {
    return row >= 0 && row < static_cast<int>(Rows.size()) && Rows[static_cast<std::size_t>(row)];
}

void TForm3::ChooseRow(int row) {
    Chosen = Replayable(row) ? row : -1;
    Frame->setVisible(Chosen >= 0);
    if (Chosen >= 0) {
        Frame->setGeometry(1, HistoryFirstRowY + HistoryRowHeight * Chosen - 2, width() - 2,
                           HistoryRowHeight);
        Frame->raise();
    }
}

void TForm3::showEvent(QShowEvent* event) {
    CloseLater.stop();
    QDialog::showEvent(event);
    emit Shown();
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    if (step != 0 && Chosen >= 0) {
        for (int row = Chosen + step; row >= 0 && row < static_cast<int>(Rows.size()); row += step)
            if (Replayable(row)) {
                ChooseRow(row);
                break;
            }
        // The arrow is used up even where no further row has a replay, and the frame then stays.
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Chosen >= 0) {
        // Copied, so that the signal names this row even if closing changes Chosen.
        const int row = Chosen;
        close();
        Application->Guard([&] { emit RowOpened(row); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress)
        Pressed = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        const int row = RowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (Replayable(row)) {
            CloseLater.stop();
            close();
            Application->Guard([&] { emit RowOpened(row); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
