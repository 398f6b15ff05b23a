#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// The forms layer: top-level windows known by their design name, the
// collection of loaded forms, unloading with its closing handler, modal
// showing and ending the process.
namespace forms {

class Form : public QWidget
{
    Q_OBJECT
public:
    // Constructing a form loads it: it joins the collection of loaded forms.
    explicit Form(const QString &name, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Form() override;

    QString Name() const { return m_name; }
    bool isUnloading() const { return m_unloading; }

    // Why a form is being unloaded; handed to QueryUnload, which may ignore it.
    enum UnloadMode { FormControlMenu = 0, FormCode = 1 };

protected:
    // Runs to its end inside Unload, before the form goes. The program's forms
    // never set cancel; it is there because the handler has that shape.
    virtual void QueryUnload(int &cancel, int unloadMode);
    // The window manager's close request (close box, Alt+F4) unloads the form.
    void closeEvent(QCloseEvent *event) override;

private:
    friend void Unload(Form *form, int unloadMode);
    QString m_name;
    bool m_unloading = false;
};

// The loaded forms in load order, as a copy: a walk over it skips nothing when
// a form goes meanwhile.
QList<Form *> Forms();
// The loaded form of that name, or nullptr.
Form *FindForm(const QString &name);

// Referring to a form by its class loads it when it is not loaded; the loaded
// one comes back afterwards.
template <typename F>
F &LoadedForm(const QString &name)
{
    if (auto *loaded = qobject_cast<F *>(FindForm(name)))
        return *loaded;
    return *new F;
}

// Runs the form's QueryUnload to its end, then destroys the form. A request
// for a form whose unloading is already under way returns at once.
void Unload(Form *form, int unloadMode = Form::FormCode);

// Shows form modal to the whole program and returns once it has been unloaded
// or hidden.
void ShowModal(Form *form);

// Watches unloads, for tests that check the order of a shutdown: called when
// a form's QueryUnload begins and when the form has left the collection.
enum class UnloadPhase { QueryUnloadBegins, Unloaded };
using UnloadObserver = std::function<void(Form *form, UnloadPhase phase)>;
UnloadObserver SetUnloadObserver(UnloadObserver observer);

// Ends the process at once: nothing after it runs. Tests replace the ending
// through the seam below to watch the order of a shutdown in-process; their
// handler returns, and the code after the call then runs.
void EndProcess();
using EndProcessHandler = std::function<void()>;
// Installs handler (an empty one restores the real ending); returns the old one.
EndProcessHandler SetEndProcessHandler(EndProcessHandler handler);

} // namespace forms
