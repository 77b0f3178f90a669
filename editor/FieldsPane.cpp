#include "editor/FieldsPane.h"

#include "editor/RichEdit.h"
#include "ui/CommandRunner.h"
#include "ui/mojeDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include <tuple>
#include <utility>

namespace {

QString countText(int count) { return QStringLiteral("×%1").arg(count); }

// The rows made at once: more than a screenful of the pane's.
constexpr int FirstRows = 60;
// The rows of one group (one grid): a group once laid out is not laid out
// again when the next one comes.
constexpr int RowsPerGroup = 50;
// How long the rows made between events may hold the event loop.
constexpr int RowsBudgetMs = 20;

// Each field's edit knows its row, for Tab.
constexpr const char *RowProperty = "folianto_row";

// A value the edit takes: at most fields::MaxValueLength characters; a
// longer one (typed on, or pasted) is refused whole and the edit says so
// (QLineEdit::inputRejected).
class ValueLength : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return input.size() <= fields::MaxValueLength ? Acceptable : Invalid;
    }
};

QString tooLongNote(const QString &name, qsizetype length)
{
    return QStringLiteral("Wartość pola „%1” może mieć najwyżej %2 znaków (podano %3); pominięto ją.")
        .arg(name, CountText(fields::MaxValueLength), CountText(length));
}

// "{{Name}}" typed with its braces is the name too.
QString markerFromAnswer(const QString &answer)
{
    QString inner = answer.trimmed();
    if (inner.startsWith(QLatin1String("{{")) && inner.endsWith(QLatin1String("}}")) && inner.size() >= 4)
        inner = inner.mid(2, inner.size() - 4).trimmed();
    return inner.isEmpty() ? QString() : QStringLiteral("{{%1}}").arg(inner);
}

} // namespace

FieldsPane::FieldsPane(RichEdit *editor, QWidget *parent) : QFrame(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("PanelPola"));
    setAccessibleName(QString::fromUtf8(Title));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(buildTitleBar());

    m_rowsArea = new QWidget;
    m_rowsArea->setObjectName(QStringLiteral("PolaWiersze"));
    m_chunks = new QVBoxLayout(m_rowsArea);
    m_chunks->setContentsMargins(2, 2, 2, 2);
    m_chunks->setSpacing(2);
    m_chunks->addStretch(1);
    // The rows take the view's width and the height they need at that
    // width, set here (fitRows) rather than by the scroll area: it reckons
    // the height at a width a few pixels off, and its layout then squeezes
    // every group of rows, laying each out again whenever rows come.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PolaPrzewijanie"));
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_rowsArea);
    m_scroll->viewport()->installEventFilter(this);
    m_rowsArea->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    for (auto [button, caption, name] : {std::tuple{&m_remember, RememberCaption, "Zapamietajwartosci"},
                                         std::tuple{&m_clear, ClearCaption, "Wyczyscwartosci"}}) {
        *button = new QPushButton(QString::fromUtf8(caption), this);
        (*button)->setObjectName(QLatin1String(name));
        (*button)->setAccessibleName((*button)->text());
        layout->addWidget(*button);
    }
    ConnectCommand(m_remember, &QPushButton::clicked, this, &FieldsPane::ZapamietajwartosciClick);
    ConnectCommand(m_clear, &QPushButton::clicked, this, &FieldsPane::WyczyscwartosciClick);
    setMinimumWidth(160);

    m_fillTimer.setSingleShot(true);
    m_fillTimer.setInterval(0);
    connect(&m_fillTimer, &QTimer::timeout, this, &FieldsPane::fillPending);
    m_rowTimer.setSingleShot(true);
    m_rowTimer.setInterval(0);
    connect(&m_rowTimer, &QTimer::timeout, this, &FieldsPane::buildRowsLater);
    m_fields.setReplacementListener(
        [this](int position, int removed, int added) { emit textReplaced(position, removed, added); });
    m_fields.setReplayListeners([this] { replayBegins(); },
                                [this](const QList<int> &changed) { replayEnded(changed); });
    connect(m_editor, &RichEdit::textChanged, this, &FieldsPane::documentTextChanged);
    updateVisibility();
}

FieldsPane::~FieldsPane() = default;

QSize FieldsPane::sizeHint() const { return {210, QFrame::sizeHint().height()}; }

QWidget *FieldsPane::buildTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PanelPolaTytul"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 3, 0, 0);
    auto *title = new QLabel(QString::fromUtf8(Title), bar);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title, 1);
    auto *hide = new QToolButton(bar);
    m_hide = hide;
    hide->setObjectName(QStringLiteral("UkryjPola"));
    hide->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    hide->setAutoRaise(true);
    hide->setToolTip(QString::fromUtf8(HideHint));
    hide->setAccessibleName(hide->toolTip());
    layout->addWidget(hide);
    ConnectCommand(hide, &QToolButton::clicked, this, [this] { setUserHidden(true); });
    return bar;
}

void FieldsPane::setValuesFile(const QString &path, const QString &base)
{
    m_values.readFile(path, base);
    if (!m_values.fileNote().isEmpty())
        emit note(m_values.fileNote());
}

void FieldsPane::setUserHidden(bool hidden)
{
    if (m_userHidden == hidden)
        return;
    m_userHidden = hidden;
    updateVisibility();
    emit userHiddenChanged(hidden);
}

bool FieldsPane::wantsToShow() const { return !m_fields.fields().isEmpty() && !m_userHidden; }

void FieldsPane::updateVisibility() { setVisible(wantsToShow()); }

void FieldsPane::clearRows()
{
    m_pending.clear();
    m_fillTimer.stop();
    m_rowTimer.stop();
    // The groups, with every row in them.
    while (m_chunks->count() > 1) {
        QLayoutItem *group = m_chunks->takeAt(0);
        delete group->widget();
        delete group;
    }
    m_rows.clear();
    m_built = 0;
    fitRows();
}

// A screenful of rows now, the rest between events: thousands of rows made
// and laid out at once would hold the window for seconds.
void FieldsPane::buildRows()
{
    clearRows();
    m_rows.resize(m_fields.fields().size());
    buildRowsTo(FirstRows);
    if (m_built < m_rows.size())
        m_rowTimer.start();
}

void FieldsPane::buildRowsLater()
{
    QElapsedTimer clock;
    clock.start();
    while (m_built < m_rows.size() && clock.elapsed() < RowsBudgetMs)
        buildRowsTo(m_built + RowsPerGroup);
    if (m_built < m_rows.size())
        m_rowTimer.start();
}

// The rows come in groups, each a widget with a grid of its own: a group
// once laid out is left alone when more come. While they are made and
// shown, the groups' layout waits: every widget shown would otherwise lay
// out every group again in a height reckoned before the new rows came,
// squeezing them all; fitRows then gives it the height they need.
void FieldsPane::buildRowsTo(int count)
{
    const QList<DocumentFields::Field> &list = m_fields.fields();
    count = qMin(count, int(qMin(list.size(), m_rows.size())));
    if (m_built >= count)
        return;
    m_chunks->setEnabled(false);
    for (int first = m_built; first < count; first += RowsPerGroup) {
        auto *group = new QWidget(m_rowsArea);
        auto *grid = new QGridLayout(group);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(2);
        grid->setColumnStretch(0, 1);
        const int last = qMin(count, first + RowsPerGroup);
        for (int i = first; i < last; ++i) {
            const DocumentFields::Field &field = list.at(i);
            Row row;
            row.name = new QLabel(field.name, group);
            row.name->setTextFormat(Qt::PlainText);
            row.name->setWordWrap(true);
            row.count = new QLabel(countText(field.count), group);
            row.count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row.edit = new QLineEdit(group);
            row.edit->setObjectName(QStringLiteral("Pole%1").arg(i + 1));
            row.edit->setAccessibleName(field.name);
            row.edit->setValidator(new ValueLength(row.edit));
            row.edit->setText(field.value);
            row.edit->setProperty(RowProperty, i);
            row.name->setBuddy(row.edit);
            const int at = 2 * (i - first);
            grid->addWidget(row.name, at, 0);
            grid->addWidget(row.count, at, 1);
            grid->addWidget(row.edit, at + 1, 0, 1, 2);
            ConnectCommand(row.edit, &QLineEdit::textEdited, this,
                           [this, i](const QString &text) { fieldEdited(i, text); });
            connect(row.edit, &QLineEdit::editingFinished, this, [this] { m_fields.endTyping(); });
            connect(row.edit, &QLineEdit::inputRejected, this, [this, name = field.name] {
                emit note(QStringLiteral("Wartość pola „%1” może mieć najwyżej %2 znaków; tekstu nie dodano.")
                              .arg(name, CountText(fields::MaxValueLength)));
            });
            m_rows[i] = row;
        }
        m_chunks->insertWidget(m_chunks->count() - 1, group);
        if (m_rowsArea->isVisible())
            group->show(); // now, with its rows: a widget not yet shown takes no room
    }
    m_built = count;
    m_chunks->setEnabled(true);
    fitRows();
}

void FieldsPane::fitRows()
{
    const QSize view = m_scroll->viewport()->size();
    const int width = qMax(1, view.width());
    m_chunks->invalidate(); // it keeps the height of its rows before the last ones came
    const int height = m_chunks->hasHeightForWidth() ? m_chunks->totalHeightForWidth(width)
                                                     : m_chunks->totalSizeHint().height();
    m_rowsArea->resize(width, qMax(height, view.height()));
}

bool FieldsPane::eventFilter(QObject *watched, QEvent *event)
{
    // The view resized, or the rows shown with the pane (rows not shown
    // take no room, so the height reckoned while the pane was hidden is short).
    if ((watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        || (watched == m_rowsArea && event->type() == QEvent::Show))
        fitRows();
    return QFrame::eventFilter(watched, event);
}

// Tab and Shift+Tab inside the pane go: the hide button, the fields in
// order (a row not made yet is made), "Zapamiętaj wartości", "Wyczyść
// wartości". Not by the focus chain: rows made after the buttons would each
// have to be moved in it, and each move walks the chain past every label
// made before, which for thousands of rows takes seconds.
bool FieldsPane::focusNextPrevChild(bool next)
{
    QWidget *now = QApplication::focusWidget();
    const int rows = int(m_rows.size());
    int at = -1; // 0 the hide button, 1..rows the fields, then the two buttons
    if (now == m_hide)
        at = 0;
    else if (now == m_remember)
        at = rows + 1;
    else if (now == m_clear)
        at = rows + 2;
    else if (now && isAncestorOf(now) && now->property(RowProperty).isValid())
        at = now->property(RowProperty).toInt() + 1;
    if (at < 0)
        return QFrame::focusNextPrevChild(next);
    int to = at + (next ? 1 : -1);
    if (!next && to > m_built && to <= rows)
        to = m_built; // from the buttons back to the last row made so far
    if (to < 0)
        return QFrame::focusNextPrevChild(false); // before the pane the chain is in order
    if (to > rows + 2) {
        // On past the pane: the next in the chain that is not the pane's.
        for (QWidget *w = m_clear->nextInFocusChain(); w && w != m_clear; w = w->nextInFocusChain()) {
            if (!isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return false;
    }
    QWidget *target = nullptr;
    if (to == 0)
        target = m_hide;
    else if (to == rows + 1)
        target = m_remember;
    else if (to == rows + 2)
        target = m_clear;
    else {
        buildRowsTo(to);
        target = m_rows.at(to - 1).edit;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void FieldsPane::documentComposed(const QString &schemaKey)
{
    m_schemaKey = schemaKey;
    {
        const QSignalBlocker notAnEdit(m_editor); // the scan tells of a change it did not make
        m_fields.scan(m_editor->document());
    }
    clearRows(); // of the document before
    const QList<DocumentFields::Field> &list = m_fields.fields();
    QList<DocumentFields::Value> values;
    for (int i = 0; i < list.size(); ++i) {
        std::optional<QString> value = m_values.value(m_schemaKey, list.at(i).key);
        if (!value && !list.at(i).defaultValue.isEmpty()) {
            value = list.at(i).defaultValue;
            m_values.setValue(m_schemaKey, list.at(i).key, *value);
        }
        if (!value || value->isEmpty() || !takes(list.at(i).name, *value))
            continue;
        values.append({i, *value});
    }
    // Filled before the rows are made: they show what the fields hold.
    fillFields(values, DocumentFields::Undo::Quiet);
    buildRows();
    updateVisibility();
}

bool FieldsPane::takes(const QString &name, const QString &value)
{
    if (value.size() <= fields::MaxValueLength)
        return true;
    emit note(tooLongNote(name, value.size()));
    return false;
}

void FieldsPane::documentReplaced() { documentComposed(m_schemaKey); }

// Emptied by the composer on its way to a new composition, or by the user:
// the places are gone. The composer's fills come with the signals held.
void FieldsPane::documentTextChanged()
{
    if (m_fields.fields().isEmpty() || m_editor->textLength() > 0)
        return;
    m_fields.clear();
    clearRows();
    updateVisibility();
}

void FieldsPane::fieldEdited(int index, const QString &text)
{
    if (index < 0 || index >= m_fields.fields().size() || text.size() > fields::MaxValueLength)
        return;
    m_values.setValue(m_schemaKey, m_fields.fields().at(index).key, text);
    // Filled on the next turn of the event loop: keys typed faster than a
    // large document fills go in together.
    m_pending.insert(index, text);
    m_fillTimer.start();
    emit valuesChanged();
}

void FieldsPane::fillPending()
{
    m_fillTimer.stop();
    const QMap<int, QString> pending = std::exchange(m_pending, {});
    QList<DocumentFields::Value> values;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        values.append({it.key(), it.value()});
    fillFields(values, DocumentFields::Undo::Typing);
}

void FieldsPane::fillFields(const QList<DocumentFields::Value> &values, DocumentFields::Undo undo)
{
    if (values.isEmpty())
        return;
    QList<int> counts;
    {
        const QSignalBlocker notTheUsersEdit(m_editor);
        const int top = m_editor->verticalScrollBar()->value();
        counts = m_fields.fill(values, undo);
        if (m_fields.fields().isEmpty()) { // the document went (another one in its place)
            clearRows();
            updateVisibility();
            return;
        }
        keepView(top);
    }
    for (int i = 0; i < values.size(); ++i)
        if (const int row = values.at(i).first; row >= 0 && row < m_built)
            m_rows.at(row).count->setText(countText(counts.value(i)));
    emit documentFilled();
}

// The document undoes or redoes a fill: as the fill itself, no edit of
// the user's for those who listen to the editor.
void FieldsPane::replayBegins() { m_editorWasBlocked = m_editor->blockSignals(true); }

void FieldsPane::replayEnded(const QList<int> &changed)
{
    m_editor->blockSignals(m_editorWasBlocked);
    const QList<DocumentFields::Field> &list = m_fields.fields();
    for (int index : changed) {
        if (index < 0 || index >= list.size())
            continue;
        m_pending.remove(index);
        m_values.setValue(m_schemaKey, list.at(index).key, list.at(index).value);
        if (index < m_built) {
            m_rows.at(index).edit->setText(list.at(index).value);
            m_rows.at(index).count->setText(countText(list.at(index).count));
        }
    }
    if (!changed.isEmpty())
        emit valuesChanged();
    emit documentFilled();
}

// A large document is laid out again in steps after a fill. While less than
// one per cent of it is laid out, the editor cannot estimate its height and
// shrinks the scroll bar to the part laid out, which takes the view to the
// top: the part down to the view is laid out now, and the view stays where
// the user left it.
void FieldsPane::keepView(int top)
{
    QScrollBar *bar = m_editor->verticalScrollBar();
    if (bar->value() == top)
        return;
    m_editor->document()->documentLayout()->hitTest(QPointF(0, top + m_editor->viewport()->height()), Qt::FuzzyHit);
    bar->setRange(0, qMax(bar->maximum(), top));
    bar->setValue(top);
}

QVariantMap FieldsPane::values() const
{
    QVariantMap values;
    for (const DocumentFields::Field &field : m_fields.fields())
        values.insert(field.name, m_values.value(m_schemaKey, field.key).value_or(QString()));
    return values;
}

void FieldsPane::setValues(const QVariantMap &values)
{
    QList<DocumentFields::Value> filled;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString key = fields::FieldKey(it.key());
        const QString value = it.value().toString();
        if (!takes(it.key(), value))
            continue;
        m_values.setValue(m_schemaKey, key, value);
        const int index = m_fields.indexOf(key);
        if (index < 0)
            continue;
        m_pending.remove(index);
        if (index < m_built)
            m_rows.at(index).edit->setText(value);
        filled.append({index, value});
    }
    fillFields(filled, DocumentFields::Undo::Quiet);
}

QStringList FieldsPane::unfilledNames()
{
    fillPending();
    return m_fields.unfilledNames();
}

QLineEdit *FieldsPane::editOf(const QString &name)
{
    const int index = m_fields.indexOf(fields::FieldKey(name));
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    buildRowsTo(index + 1);
    return m_rows.at(index).edit;
}

bool FieldsPane::ConfirmUnfilled()
{
    const QStringList names = unfilledNames();
    return names.isEmpty() || AskYesNo(QStringLiteral("Niewypełnione pola: %1. Kontynuować?").arg(ListedNames(names)));
}

void FieldsPane::NoteUnfilledAfterCopy()
{
    const QStringList names = unfilledNames();
    if (!names.isEmpty())
        emit note(QStringLiteral("Skopiowano dokument z niewypełnionymi polami: %1").arg(ListedNames(names)));
}

void FieldsPane::ZapamietajwartosciClick()
{
    try {
        m_values.remember(m_schemaKey);
    } catch (const FieldValuesError &error) {
        ShowError(error.text());
        return;
    }
    ShowNotice(QStringLiteral("Zapamiętano wartości pól"), 0.5);
}

void FieldsPane::WyczyscwartosciClick()
{
    QStringList keys;
    for (const DocumentFields::Field &field : m_fields.fields())
        keys.append(field.key);
    m_pending.clear();
    QList<DocumentFields::Value> emptied;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i < m_built)
            m_rows.at(i).edit->clear();
        emptied.append({i, QString()});
    }
    fillFields(emptied, DocumentFields::Undo::Step); // one step: undone, every value comes back
    emit valuesChanged();
    try {
        m_values.forget(m_schemaKey, keys);
    } catch (const FieldValuesError &error) {
        ShowError(error.text());
    }
}

void FieldsPane::Wstawpole1Click()
{
    if (m_editor->isReadOnly())
        return; // the item is enabled only while editing is allowed
    QString answer;
    if (!AskForText(QString::fromUtf8(NamePrompt), QString(), 0, answer))
        return;
    const QString marker = markerFromAnswer(answer);
    if (marker.isEmpty())
        return;
    if (!fields::IsMarker(marker))
        WarnAndAbort(QStringLiteral("Nieprawidłowa nazwa pola: „%1”.\rNazwa pola to od 1 do %2 liter, cyfr, odstępów "
                                    "i znaków „-”, „_”, „.”; po „|” może stać wartość domyślna bez nawiasów "
                                    "klamrowych.")
                         .arg(answer.trimmed())
                         .arg(fields::MaxNameLength));
    m_editor->replaceSelection(marker);
    m_editor->setFocus();
}
