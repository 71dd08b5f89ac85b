#pragma once

#include "app/bridge/IJavascriptSink.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Whether the back end's scripts can run in the page's current document, and
// the scripts held for it meanwhile. A document may send its first requests
// before its channel counts as up: what the back end sends from then on (the
// replies among it) is held and runs, in order, once the channel is up.
// Scripts for no document, or for one that has asked nothing yet, are
// dropped, and so are those held when the document changes or turns out to
// be of another origin. UI thread only.
class PageConnection {
public:
    using Runner = std::function<void(const std::string& script, IJavascriptSink::ResultReceiver receiver)>;

    // Scripts that may run go to the runner.
    explicit PageConnection(Runner run);

    // A navigation to another document: not connected, nothing held.
    void DocumentChanged();
    // The current document posted a message.
    void MessageReceived();
    // The current document's channel is up; connected only when the
    // document may be answered (of the asset origin). Runs or drops what
    // was held.
    void ChannelUp(bool connected);
    bool IsConnected() const { return m_connected; }

    // Runs the script now, holds it, or drops it with no result.
    void Submit(const std::string& script, IJavascriptSink::ResultReceiver receiver);

    // The most scripts held for one document; later ones are dropped and
    // logged (a document that asks and never brings its channel up).
    static constexpr std::size_t kMaximumHeldScripts = 10000;

private:
    struct HeldScript {
        std::string script;
        IJavascriptSink::ResultReceiver receiver;
    };

    Runner m_run;
    bool m_connected = false;
    bool m_documentAsked = false;
    std::vector<HeldScript> m_held;
};
