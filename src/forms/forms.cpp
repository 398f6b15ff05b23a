/*
 * Keeps loaded forms in one process-wide list, which a form joins in its constructor and leaves in
 * Unload or its destructor. A close request and a direct Unload take the same path: mark the form,
 * run its QueryUnload, take it off the list, hide it and delete it later. That hide is also what
 * ends a modal loop waiting on the form. The unload observer and the end-process handler are
 * shared state too, each replaced by a swap that hands back the old one.
 */
#include "forms/forms.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>

#include <cstdio>
#include <cstdlib>

namespace forms {

namespace {

QList<Form *> &loadedForms()
{
    static QList<Form *> forms;
    return forms;
}

UnloadObserver &unloadObserver()
{
    static UnloadObserver observer;
    return observer;
}

EndProcessHandler &endProcessHandler()
{
    static EndProcessHandler handler;
    return handler;
}

// Ends a modal loop when its form is hidden or goes.
class ModalEnd : public QObject
{
public:
    explicit ModalEnd(QEventLoop &loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        // False lets the event go on to the form itself.
        return false;
    }

private:
    QEventLoop &m_loop;
};

} // namespace

Form::Form(const QString &name, QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_name(name)
{
    setObjectName(name);
    loadedForms().append(this);
}

Form::~Form()
{
    // Does nothing after Unload, which has removed the form already; a form deleted directly
    // leaves the list here.
    loadedForms().removeOne(this);
}

void Form::QueryUnload(int &, int) {}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    Unload(this, FormControlMenu);
}

QList<Form *> Forms()
{
    return loadedForms();
}

Form *FindForm(const QString &name)
{
    // A form still inside its QueryUnload is on the list but passed over, so LoadedForm makes a
    // new one instead.
    for (Form *form : loadedForms()) {
        if (form->Name() == name && !form->isUnloading())
            return form;
    }
    return nullptr;
}

void Unload(Form *form, int unloadMode)
{
    if (!form || form->m_unloading)
        return;
    // Set before QueryUnload runs, so that an Unload called from that handler returns at the check
    // above.
    form->m_unloading = true;
    if (unloadObserver())
        unloadObserver()(form, UnloadPhase::QueryUnloadBegins);
    int cancel = 0;
    form->QueryUnload(cancel, unloadMode);
    // The form may be inside one of its own handlers: it leaves the collection
    // now and is deleted once control is back in the event loop.
    loadedForms().removeOne(form);
    if (unloadObserver())
        unloadObserver()(form, UnloadPhase::Unloaded);
    form->hide();
    form->deleteLater();
}

void ShowModal(Form *form)
{
    QPointer<Form> guard(form);
    QEventLoop loop;
    ModalEnd end(loop);
    form->installEventFilter(&end);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    // The conditions are tested again after each exec, so a form hidden and shown again meanwhile
    // stays modal. The guard turns null if the form is deleted inside the loop.
    while (guard && guard->isVisible() && !guard->isUnloading())
        loop.exec();
    if (guard)
        guard->removeEventFilter(&end);
}

void EndProcess()
{
    if (endProcessHandler()) {
        endProcessHandler()();
        return;
    }
    // _Exit flushes no stdio buffers and runs no destructors or atexit handlers, so pending output
    // is written first.
    std::fflush(nullptr);
    std::_Exit(0);
}

UnloadObserver SetUnloadObserver(UnloadObserver observer)
{
    std::swap(unloadObserver(), observer);
    return observer;
}

EndProcessHandler SetEndProcessHandler(EndProcessHandler handler)
{
    std::swap(endProcessHandler(), handler);
    return handler;
}

} // namespace forms
