#include "bridge.h"

#include <memory>
#include <optional>
#include <string>

#include "bridge_protocol.h"
#include "bridge_script.h"
#include "origin.h"

namespace pawnforge {

namespace {

// A reply owed to the page. Created and answered on the window's thread; in between it may
// travel to a worker and back.
struct PendingReply {
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void send(const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }

  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

// Work handed from a worker back to the window's thread.
struct WindowTask {
  HostContext* host;
  std::unique_ptr<PendingReply> pending;
  std::optional<std::string> replyText;  // set: send it
  std::optional<BridgeMessage> message;  // set: a channel message to serve
};

void serveChannel(HostContext& host, const BridgeMessage& message,
                  std::unique_ptr<PendingReply> pending) {
  if (const auto* listen = std::get_if<ListenMessage>(&message)) {
    // The hub keeps the reply until an item arrives; shared_ptr because Reply is copyable.
    std::shared_ptr<PendingReply> held(std::move(pending));
    host.hub.poll(listen->channel, listen->after, [held](const nlohmann::json& items) {
      held->send(replyText(Result<nlohmann::json>(items)));
    });
    return;
  }
  host.hub.unlisten(std::get<UnlistenMessage>(message).channel);
  pending->send(replyText(Result<nlohmann::json>(nullptr)));
}

gboolean runOnWindowThread(gpointer data) {
  std::unique_ptr<WindowTask> task(static_cast<WindowTask*>(data));
  if (task->replyText)
    task->pending->send(*task->replyText);
  else
    serveChannel(*task->host, *task->message, std::move(task->pending));
  return G_SOURCE_REMOVE;
}

// On a worker: a message's parse and a command's body never stall the window.
void handleOnWorker(HostContext& host, const std::string& text, WindowTask* task) {
  auto message = parseBridgeMessage(text, host.token);
  if (message) {
    if (const auto* call = std::get_if<InvokeMessage>(&message.value())) {
      // The updater's and the process's operations run on the facility's own threads.
      if (host.facilities && FacilityCommands::handles(call->name)) {
        host.facilities->start(call->name, call->args, [task](const Result<nlohmann::json>& r) {
          task->replyText = replyText(r);
          g_main_context_invoke(nullptr, runOnWindowThread, task);
        });
        return;
      }
      // Engine commands answer later from the engine's thread; this worker is free at once.
      host.commands->dispatch(call->name, call->args, [task](Result<nlohmann::json> result) {
        task->replyText = replyText(result);
        g_main_context_invoke(nullptr, runOnWindowThread, task);
      });
      return;
    }
    task->message = std::move(message).value();
  } else {
    task->replyText = replyText(message.failure());
  }
  g_main_context_invoke(nullptr, runOnWindowThread, task);
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto& host = *static_cast<HostContext*>(data);
  auto pending = std::make_unique<PendingReply>(reply, jsc_value_get_context(value));
  // Only the page of our own origin may call; the window never shows another one, and frames
  // of other origins cannot read the token.
  const char* shown = webkit_web_view_get_uri(host.view);
  if (!shown || originOf(shown) != host.appOrigin || !jsc_value_is_string(value)) {
    pending->send(replyText(fail(kForeignPage)));
    return TRUE;
  }
  char* raw = jsc_value_to_string(value);
  std::string text(raw);
  g_free(raw);
  auto* task = new WindowTask{&host, std::move(pending), std::nullopt, std::nullopt};
  host.pool->submit([&host, text = std::move(text), task] { handleOnWorker(host, text, task); });
  return TRUE;
}

struct ChannelPost {
  HostContext* host;
  std::string channel;
  std::optional<nlohmann::json> message;  // none: the final marker
};

gboolean postOnWindowThread(gpointer data) {
  std::unique_ptr<ChannelPost> post(static_cast<ChannelPost*>(data));
  if (post->message)
    post->host->hub.push(post->channel, std::move(*post->message));
  else
    post->host->hub.finish(post->channel);
  return G_SOURCE_REMOVE;
}

}  // namespace

void sendOnChannel(HostContext& host, std::string channel, nlohmann::json message) {
  g_main_context_invoke(nullptr, postOnWindowThread,
                        new ChannelPost{&host, std::move(channel), std::move(message)});
}

void endChannel(HostContext& host, std::string channel) {
  g_main_context_invoke(nullptr, postOnWindowThread,
                        new ChannelPost{&host, std::move(channel), std::nullopt});
}

void installBridge(HostContext& host, WebKitUserContentManager* content) {
  host.token = makeBridgeToken();
  const std::string source =
      bridgeScript(host.token, host.appOrigin == kAppOrigin ? kLibraryPath : "");
  const std::string pattern = host.appOrigin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-with-reply-received::pawnforge", G_CALLBACK(onMessage),
                   &host);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "pawnforge",
                                                                         nullptr);
}

}  // namespace pawnforge
