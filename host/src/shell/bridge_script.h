#pragma once

#include <string>


namespace pawnforge {

// The page-side half of the bridge, run at document start in the top frame of the host's own
// pages. It freezes `window.__PAWNFORGE_HOST__` before any page script can run, and keeps the
// token and the references it uses in its closure, out of the page's reach.
// `libraryPath`: where the page fetches the saved games from (the app's own scheme), or empty
// when the page is served from elsewhere (a development server) and reads them by command.
inline std::string bridgeScript(const std::string& token, const std::string& libraryPath) {
  static constexpr const char* kBody = R"JS(
  const handler = window.webkit.messageHandlers.pawnforge;
  const postMessage = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const HostError = Error;
  // The saved games come by the app's own scheme, as a stream of JSON text, rather than as one
  // 25 MB message reply. The page may ask early and parse later.
  const hostFetch = window.fetch.bind(window);
  const HostResponse = Response;
  const readLibrary = libraryPath
    ? () =>
        hostFetch(libraryPath, { headers: { 'X-PawnForge-Token': token }, cache: 'no-store' }).then(
          (response) => {
            if (!(response instanceof HostResponse)) throw new HostError('Réponse invalide');
            // The body keeps arriving; it is parsed when the page asks, after its first frame.
            if (response.ok) return Object.freeze({ parse: () => response.json() });
            return response.json().then(
              (body) => {
                throw new HostError(String(body && body.error));
              },
              () => {
                throw new HostError(`Lecture de la bibliothèque impossible (${response.status})`);
              },
            );
          },
        )
    : undefined;
  const post = (message) =>
    new Promise((resolve) => resolve(postMessage(stringify({ ...message, token }))));
  const invoke = (name, args) =>
    post({ kind: 'invoke', name: String(name), args: args === undefined ? {} : args }).then(
      (text) => {
        const reply = parse(text);
        if (reply.ok) return reply.value;
        throw new HostError(reply.error);
      },
    );
  const listen = (channel, onMessage) => {
    let active = true;
    let after = 0;
    const poll = () =>
      post({ kind: 'listen', channel: String(channel), after }).then((text) => {
        const items = parse(text).value;
        if (!active || !Array.isArray(items) || items.length === 0) return;
        for (const item of items) {
          after = item.index;
          try {
            onMessage(item);
          } catch (err) {
            console.error(err);
          }
          if (item.final) active = false;
        }
        if (active) poll();
      }, (err) => console.error(err));
    poll();
    return () => {
      if (!active) return;
      active = false;
      post({ kind: 'unlisten', channel: String(channel) }).catch(() => {});
    };
  };
  Object.defineProperty(window, '__PAWNFORGE_HOST__', {
    value: Object.freeze(readLibrary ? { invoke, listen, readLibrary } : { invoke, listen }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
)JS";
  return "(() => {\n  'use strict';\n  const token = '" + token + "';\n  const libraryPath = '" +
         libraryPath + "';" + kBody + "})();\n";
}

}  // namespace pawnforge
