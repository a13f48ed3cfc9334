#include "bridge.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "bridge_protocol.h"
#include "bridge_script.h"
#include "origin.h"

namespace pawnforge {

namespace {

// A reply owed to the page, carried from the worker back to the window's thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string text;
};

void sendNow(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean deliverOnWindowThread(gpointer data) {
  std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
  sendNow(pending->reply, pending->context, pending->text);
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  return G_SOURCE_REMOVE;
}

Result<nlohmann::json> runGuarded(Commands& commands, const InvokeMessage& call) {
  try {
    return commands.run(call.name, call.args);
  } catch (const std::exception& e) {
    return fail(std::string("Erreur interne : ") + e.what());
  }
}

void handleInvoke(HostContext& host, InvokeMessage call, WebKitScriptMessageReply* reply,
                  JSCContext* context) {
  // Refused calls are answered at once and never reach a worker.
  if (auto checked = Commands::check(call.name, call.args); !checked) {
    sendNow(reply, context, replyText(checked.failure()));
    return;
  }
  auto* pending = new PendingReply{
      webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context)), {}};
  host.pool->submit([&host, call = std::move(call), pending] {
    pending->text = replyText(runGuarded(*host.commands, call));
    g_main_context_invoke(nullptr, deliverOnWindowThread, pending);
  });
}

void handleListen(HostContext& host, const ListenMessage& listen, WebKitScriptMessageReply* reply,
                  JSCContext* context) {
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  host.hub.poll(listen.channel, listen.after, [reply, context](const nlohmann::json& items) {
    sendNow(reply, context, replyText(Result<nlohmann::json>(items)));
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto& host = *static_cast<HostContext*>(data);
  JSCContext* context = jsc_value_get_context(value);
  // Only the page of our own origin may call; the window never shows another one, and frames
  // of other origins cannot read the token.
  const char* shown = webkit_web_view_get_uri(host.view);
  if (!shown || originOf(shown) != host.appOrigin || !jsc_value_is_string(value)) {
    sendNow(reply, context, replyText(fail(kForeignPage)));
    return TRUE;
  }
  char* raw = jsc_value_to_string(value);
  auto message = parseBridgeMessage(raw, host.token);
  g_free(raw);
  if (!message) {
    sendNow(reply, context, replyText(message.failure()));
    return TRUE;
  }
  if (auto* call = std::get_if<InvokeMessage>(&message.value())) {
    handleInvoke(host, std::move(*call), reply, context);
  } else if (auto* listen = std::get_if<ListenMessage>(&message.value())) {
    handleListen(host, *listen, reply, context);
  } else {
    host.hub.unlisten(std::get<UnlistenMessage>(message.value()).channel);
    sendNow(reply, context, replyText(Result<nlohmann::json>(nullptr)));
  }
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
  const std::string source = bridgeScript(host.token);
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
