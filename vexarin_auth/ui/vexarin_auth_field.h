#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// A labelled single-line field of an account form: the label above, the text field, and an error
// line (at most 3 lines) under it. The text field carries the field's test key as its object name;
// the error line has the key followed by "-error".
//
// Errors: setErrorText() shows an error the service reported; validate() runs the validator, and
// while the validator reports an error that message takes the service's place. Nothing is
// validated as the user types: the forms validate when they are submitted.
class VexarinAuthField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &text)>;
    enum class Action { next, done };

    VexarinAuthField(const QString &label, const QString &key, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QLabel *labelWidget() const { return m_label; }
    QLabel *errorWidget() const { return m_error; }
    QString text() const { return m_edit->text(); }
    void setText(const QString &text) { m_edit->setText(text); }
    void clear() { m_edit->clear(); }
    void setLabel(const QString &label);

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    // The service's error for this field, or none.
    void setErrorText(std::optional<QString> error);
    // The error shown now: the validator's when it reported one at the last validate(), else the
    // service's.
    std::optional<QString> shownError() const;
    // Runs the validator on the current text and shows its result; true when the value is valid.
    bool validate();
    // Forgets the validator's last result.
    void resetValidation();

    // Enter moves the focus on (next) or submits (done); submitting calls the callback when set.
    void setTextInputAction(Action action) { m_action = action; }
    void setOnSubmitted(std::function<void()> onSubmitted) { m_onSubmitted = std::move(onSubmitted); }
    // Names of what the platform may fill in ("email", "password", …); kept for platforms that do.
    void setAutofillHints(QStringList hints);
    QStringList autofillHints() const { return m_autofillHints; }

    // Gives line the look of a field's error line (the error colour, the small body type), for the
    // few error lines of a form that belong to no field.
    static void styleErrorLine(QLabel *line);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showError();
    void applyColours();

    QLabel *m_label;
    QLineEdit *m_edit;
    QLabel *m_error;
    Validator m_validator;
    std::optional<QString> m_serviceError;
    std::optional<QString> m_validatorError;
    Action m_action = Action::next;
    std::function<void()> m_onSubmitted;
    QStringList m_autofillHints;
};

// The fields of one form, so that a submit validates them all at once (every field shows its own
// error, not only the first).
class VexarinAuthForm {
public:
    void add(VexarinAuthField *field) { m_fields.append(field); }
    // Validates every field; true when all are valid.
    bool validate();

private:
    QList<QPointer<VexarinAuthField>> m_fields;
};
