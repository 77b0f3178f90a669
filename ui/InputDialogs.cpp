// The text prompt, the transient notice and the toolkit's plain boxes.
#include "ui/mojeDialog.h"

#include "core/MulDiv.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The prompt's top is worked out before its height is known, from the height
// a new window starts with, so the prompt sits a little above the middle.
constexpr int kInitialPromptHeight = 240;

QPushButton *promptButton(QDialog *form, const QString &name, const QString &caption, int result, QRect bounds)
{
    auto *button = new QPushButton(caption, form);
    button->setObjectName(name);
    button->setGeometry(bounds);
    QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
    return button;
}

// The box holds one line: a line break or tab pasted into it becomes a
// blank, and the length rule counts what is left (PromptBoxText). A plain
// maximum length would count a pasted CR LF as two characters and cut the
// text before it is cleaned.
class OneLineValidator : public QValidator {
public:
    OneLineValidator(int maxLength, QObject *parent) : QValidator(parent), m_maxLength(maxLength) {}
    State validate(QString &input, int &pos) const override
    {
        const QString kept = PromptBoxText(input, m_maxLength);
        if (kept != input) {
            // A CR LF became one blank: the cursor moves back with the text.
            pos = int(std::min<qsizetype>(PromptBoxText(input.left(pos), 0).size(), kept.size()));
            input = kept;
        }
        return Acceptable;
    }

private:
    int m_maxLength;
};

} // namespace

bool RunQueryText(const QString &caption, const QString &prompt, QString &value, int maxLength)
{
    auto form = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                                                       | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                       | Qt::WindowCloseButtonHint);
    form->setWindowTitle(caption);
    const QSize base = AverageCharSize(form->font());
    auto h = [&](int n) { return MulDiv(n, base.width(), 4); };
    auto v = [&](int n) { return MulDiv(n, base.height(), 8); };

    const int clientWidth = h(180);
    const QRect screen = ScreenRect();
    const QPoint topLeft(screen.x() + (screen.width() - clientWidth) / 2,
                         screen.y() + (screen.height() - kInitialPromptHeight) / 2);

    auto *label = new QLabel(form.get());
    label->setObjectName(QStringLiteral("Prompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(DisplayText(prompt));
    const QRect text = label->fontMetrics().boundingRect(QRect(0, 0, h(164), 0), Qt::TextWordWrap, label->text());
    label->setGeometry(h(8), v(8), text.width(), text.height());

    auto *edit = new QLineEdit(form.get());
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setGeometry(label->x(), label->y() + label->height() + 5, h(164), edit->sizeHint().height());
    edit->setValidator(new OneLineValidator(maxLength, edit)); // maxLength 0 means no limit
    edit->setText(value);
    edit->selectAll();

    const int buttonTop = edit->y() + edit->height() + 15;
    const QSize buttonSize(h(50), v(14));
    QPushButton *ok = promptButton(form.get(), QStringLiteral("OK"), QStringLiteral("OK"), MrOk,
                                   QRect(QPoint(h(38), buttonTop), buttonSize));
    ok->setDefault(true);
    QPushButton *cancel = promptButton(form.get(), QStringLiteral("Cancel"), QStringLiteral("Anuluj"), MrCancel,
                                       QRect(QPoint(h(92), buttonTop), buttonSize));

    form->setFixedSize(clientWidth, cancel->y() + cancel->height() + 13);
    form->move(topLeft);
    QCursor::setPos(ok->mapToGlobal(QPoint(ok->width() / 2, ok->height() / 2)));
    edit->setFocus();

    form->raise();
    form->activateWindow();
    if (form->exec() != MrOk)
        return false;
    value = edit->text();
    return true;
}

QWidget *CreateNoticeForm(const QString &text)
{
    auto *form = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    form->setObjectName(QStringLiteral("Notice"));
    form->setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font = form->font();
    font.setBold(true);
    form->setFont(font);
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    form->setPalette(palette);
    form->setAutoFillBackground(true);

    // Measured in the bold font it is drawn in, so no line is clipped or wrapped.
    const QFontMetrics fm(font);
    const QStringList lines = text.split(QLatin1Char('\r'));
    QString whole = text;
    whole.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    int width = 0;
    if (lines.size() > 1)
        for (QString line : lines)
            width = std::max(width, fm.horizontalAdvance(line.remove(QLatin1Char('\n'))));
    if (width == 0)
        width = fm.horizontalAdvance(whole);
    form->setFixedSize(width + 15, int(lines.size()) * fm.height() + 5);
    const QRect screen = ScreenRect();
    form->move(screen.x() + (screen.width() - form->width()) / 2, screen.y() + (screen.height() - form->height()) / 2);

    auto *label = new QLabel(form);
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(DisplayText(text));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    return form;
}

void RunNotice(const QString &text, double seconds)
{
    std::unique_ptr<QWidget> form(CreateNoticeForm(text));
    form->show();
    form->repaint();
    // Input, painting and other commands go on while the notice is up.
    QEventLoop loop;
    QTimer::singleShot(std::max(0, int(seconds * 1000.0 + 0.5)), &loop, &QEventLoop::quit);
    loop.exec();
}

static void runBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // texts from the database are never markup
    box.exec();
}

void RunPlainMessage(const QString &text) { runBox(QMessageBox::NoIcon, text); }

void RunExceptionMessage(const QString &text) { runBox(QMessageBox::Critical, text); }
