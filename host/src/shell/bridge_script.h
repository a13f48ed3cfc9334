#pragma once

#include <string>

#include "store_reader.h"

namespace pawnforge {

// The page-side half of the bridge, run at document start in the top frame of the host's own
// pages. It freezes `window.__PAWNFORGE_HOST__` before any page script can run, and keeps the
// token and the references it uses in its closure, out of the page's reach.
inline std::string bridgeScript(const std::string& token) {
  static constexpr const char* kBody = R"JS(
  const handler = window.webkit.messageHandlers.pawnforge;
  const postMessage = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const HostError = Error;
  // The store reader the web process may hold for this page; kept here, gone from the window.
  // What it read ahead is parsed as soon as this document's parsing yields, while the page's
  // own script is still on its way; the page's first read takes it from there.
  const storeReader = window[storeReaderName];
  if (storeReader !== undefined) delete window[storeReaderName];
  const Documents = Map;
  let early = null;
  const readStore =
    typeof storeReader === 'function'
      ? (keys) =>
          new Promise((resolve) => {
            const names = Array.from(keys, String);
            const found = early ?? new Documents();
            early = new Documents();
            const missing = names.filter((name) => !found.has(name));
            const fresh = new Documents(missing.length > 0 ? storeReader(token, missing) : []);
            resolve(names.map((name) => (found.has(name) ? found.get(name) : fresh.get(name))));
          })
      : undefined;
  if (readStore)
    setTimeout(() => {
      try {
        if (early === null) early = new Documents(storeReader(token, null));
      } catch {
        // the page's own read reports it
      }
    }, 0);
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
    value: Object.freeze(readStore ? { invoke, listen, readStore } : { invoke, listen }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
)JS";
  return "(() => {\n  'use strict';\n  const token = '" + token +
         "';\n  const storeReaderName = '" + kStoreReaderGlobal + "';" + kBody + "})();\n";
}

}  // namespace pawnforge
