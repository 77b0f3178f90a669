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
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

QString countText(int count) { return QStringLiteral("×%1").arg(count); }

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
    m_grid = new QGridLayout(m_rowsArea);
    m_grid->setContentsMargins(2, 2, 2, 2);
    m_grid->setVerticalSpacing(2);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PolaPrzewijanie"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_rowsArea);
    layout->addWidget(scroll, 1);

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
    m_fields.setReplacementListener(
        [this](int position, int removed, int added) { emit textReplaced(position, removed, added); });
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
    for (const Row &row : std::as_const(m_rows)) {
        delete row.name;
        delete row.count;
        delete row.edit;
    }
    m_rows.clear();
}

void FieldsPane::buildRows()
{
    clearRows();
    QWidget *previous = nullptr;
    const QList<DocumentFields::Field> &list = m_fields.fields();
    for (int i = 0; i < list.size(); ++i) {
        const DocumentFields::Field &field = list.at(i);
        Row row;
        row.name = new QLabel(field.name, m_rowsArea);
        row.name->setTextFormat(Qt::PlainText);
        row.name->setWordWrap(true);
        row.count = new QLabel(countText(field.count), m_rowsArea);
        row.count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.edit = new QLineEdit(m_rowsArea);
        row.edit->setObjectName(QStringLiteral("Pole%1").arg(i + 1));
        row.edit->setAccessibleName(field.name);
        row.name->setBuddy(row.edit);
        m_grid->addWidget(row.name, 2 * i, 0);
        m_grid->addWidget(row.count, 2 * i, 1);
        m_grid->addWidget(row.edit, 2 * i + 1, 0, 1, 2);
        ConnectCommand(row.edit, &QLineEdit::textEdited, this, [this, i](const QString &text) { fieldEdited(i, text); });
        if (previous)
            setTabOrder(previous, row.edit);
        previous = row.edit;
        m_rows.append(row);
    }
    if (previous) {
        setTabOrder(previous, m_remember);
        setTabOrder(m_remember, m_clear);
    }
    m_grid->setRowStretch(2 * int(list.size()), 1);
    m_grid->setColumnStretch(0, 1);
}

void FieldsPane::documentComposed(const QString &schemaKey)
{
    m_schemaKey = schemaKey;
    {
        const QSignalBlocker notAnEdit(m_editor); // the scan tells of a change it did not make
        m_fields.scan(m_editor->document());
    }
    buildRows();
    const QList<DocumentFields::Field> &list = m_fields.fields();
    QList<DocumentFields::Value> values;
    for (int i = 0; i < list.size(); ++i) {
        std::optional<QString> value = m_values.value(m_schemaKey, list.at(i).key);
        if (!value && !list.at(i).defaultValue.isEmpty()) {
            value = list.at(i).defaultValue;
            m_values.setValue(m_schemaKey, list.at(i).key, *value);
        }
        if (!value || value->isEmpty())
            continue;
        m_rows.at(i).edit->setText(*value);
        values.append({i, *value});
    }
    fillFields(values);
    updateVisibility();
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
    if (index < 0 || index >= m_fields.fields().size())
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
    fillFields(values);
}

void FieldsPane::fillFields(const QList<DocumentFields::Value> &values)
{
    if (values.isEmpty())
        return;
    const QSignalBlocker notTheUsersEdit(m_editor);
    const int top = m_editor->verticalScrollBar()->value();
    const QList<int> counts = m_fields.fill(values);
    if (m_fields.fields().isEmpty()) { // the document went (another one in its place)
        clearRows();
        updateVisibility();
        return;
    }
    keepView(top);
    for (int i = 0; i < values.size(); ++i)
        if (const int row = values.at(i).first; row >= 0 && row < m_rows.size())
            m_rows.at(row).count->setText(countText(counts.value(i)));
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
        m_values.setValue(m_schemaKey, key, value);
        const int index = m_fields.indexOf(key);
        if (index < 0 || index >= m_rows.size())
            continue;
        m_pending.remove(index);
        m_rows.at(index).edit->setText(value);
        filled.append({index, value});
    }
    fillFields(filled);
}

QStringList FieldsPane::unfilledNames()
{
    fillPending();
    return m_fields.unfilledNames();
}

QLineEdit *FieldsPane::editOf(const QString &name) const
{
    const int index = m_fields.indexOf(fields::FieldKey(name));
    return index >= 0 && index < m_rows.size() ? m_rows.at(index).edit : nullptr;
}

bool FieldsPane::ConfirmUnfilled()
{
    const QStringList names = unfilledNames();
    return names.isEmpty()
           || AskYesNo(QStringLiteral("Niewypełnione pola: %1. Kontynuować?").arg(names.join(QStringLiteral(", "))));
}

void FieldsPane::NoteUnfilledAfterCopy()
{
    const QStringList names = unfilledNames();
    if (!names.isEmpty())
        emit note(QStringLiteral("Skopiowano dokument z niewypełnionymi polami: %1").arg(names.join(QStringLiteral(", "))));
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
        m_rows.at(i).edit->clear();
        emptied.append({i, QString()});
    }
    fillFields(emptied);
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
