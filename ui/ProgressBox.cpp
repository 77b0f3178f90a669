// The progress box of long work: the text, a bar and "Przerwij", laid out in
// dialog units like the program's other boxes. It appears only once the work
// has taken longer than its delay.
#include "core/MulDiv.h"
#include "ui/mojeDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// How often the window is let answer while the work runs: often enough to
// repaint smoothly and take "Przerwij" at once, seldom enough to cost nothing.
constexpr int kAnswerEveryMs = 15;

class TProgressForm : public QDialog {
public:
    explicit TProgressForm(int total)
        : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                               | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    {
        setObjectName(QStringLiteral("Progress"));
        setWindowTitle(ApplicationTitle());
        setFont(QApplication::font("QMessageBox"));
        const QSize base = AverageCharSize(font());
        auto h = [&](int n) { return MulDiv(n, base.width(), 4); };
        auto v = [&](int n) { return MulDiv(n, base.height(), 8); };
        const int width = h(180);

        Message = new QLabel(this);
        Message->setObjectName(QStringLiteral("Message"));
        Message->setTextFormat(Qt::PlainText);
        Message->setGeometry(h(8), v(8), width - 2 * h(8), base.height() + 4);

        Bar = new QProgressBar(this);
        Bar->setObjectName(QStringLiteral("Bar"));
        Bar->setRange(0, std::max(1, total));
        Bar->setTextVisible(false);
        Bar->setGeometry(h(8), Message->geometry().bottom() + v(4), width - 2 * h(8), v(10));

        Abort = new QPushButton(QStringLiteral("Przerwij"), this);
        Abort->setObjectName(QStringLiteral("Abort"));
        Abort->setAccessibleName(QStringLiteral("Przerwij"));
        const QSize button(h(50), v(14));
        Abort->setGeometry((width - button.width()) / 2, Bar->geometry().bottom() + v(8), button.width(),
                           button.height());
        connect(Abort, &QPushButton::clicked, this, [this] { stop(); });

        setFixedSize(width, Abort->geometry().bottom() + v(8));
        const QRect screen = ScreenRect();
        move(screen.x() + (screen.width() - this->width()) / 2, screen.y() + (screen.height() - height()) / 2);
        // Nothing else takes input while it is up: no other command can
        // start in the middle of the work.
        setWindowModality(Qt::ApplicationModal);
    }

    void showProgress(int done, const QString &text)
    {
        Message->setText(text);
        Message->setAccessibleName(text);
        Bar->setValue(done);
    }

    QLabel *Message = nullptr;
    QProgressBar *Bar = nullptr;
    QPushButton *Abort = nullptr;
    bool stopped = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            stop();
        else
            QDialog::keyPressEvent(event);
    }
    // Closing it from its title bar stops the work as "Przerwij" does; the
    // box itself goes when the work has ended.
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        stop();
    }
    void reject() override { stop(); }

private:
    void stop()
    {
        stopped = true;
        Abort->setEnabled(false);
    }
};

class RealProgress : public ProgressBox {
public:
    RealProgress(int total, int delayMs) : m_total(total), m_delayMs(delayMs)
    {
        m_clock.start();
        m_sinceAnswered.start();
    }

    bool step(int done, const QString &text) override
    {
        if (!m_form && m_clock.elapsed() >= m_delayMs) {
            m_form = std::make_unique<TProgressForm>(m_total);
            m_form->showProgress(done, text);
            m_form->show();
            m_form->raise();
            m_form->activateWindow();
        } else if (m_form) {
            m_form->showProgress(done, text);
        }
        if (m_sinceAnswered.elapsed() >= kAnswerEveryMs) {
            m_sinceAnswered.restart();
            // Before the box is up the window repaints but takes no input, so
            // no command starts in the middle; once it is up, the box alone
            // takes input.
            QCoreApplication::processEvents(m_form ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        }
        return !(m_form && m_form->stopped);
    }

private:
    int m_total;
    int m_delayMs;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceAnswered;
    std::unique_ptr<TProgressForm> m_form;
};

} // namespace

std::unique_ptr<ProgressBox> RunProgressBox(int total, int delayMs)
{
    return std::make_unique<RealProgress>(total, delayMs);
}
