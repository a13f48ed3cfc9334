// Tests only: a small HTTP server on loopback that records requests and answers from a handler.
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface SeenRequest {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface Answer {
  status?: number;
  body: string;
}

export interface LocalServer {
  base: string;
  seen: SeenRequest[];
  close(): Promise<void>;
}

export async function startLocalServer(
  answer: (request: SeenRequest) => Answer,
): Promise<LocalServer> {
  const seen: SeenRequest[] = [];
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk: Buffer) => (body += chunk.toString()));
    req.on('end', () => {
      const request = { method: req.method ?? '', url: req.url ?? '', headers: req.headers, body };
      seen.push(request);
      const reply = answer(request);
      res.writeHead(reply.status ?? 200, { 'Content-Type': 'application/json' });
      res.end(reply.body);
    });
  });
  return { ...(await listenOnLoopback(server)), seen };
}

/** Starts `server` on a free loopback port; `close` also drops kept-alive connections. */
export async function listenOnLoopback(
  server: Server,
): Promise<{ base: string; close(): Promise<void> }> {
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/** A loopback address where nothing listens (a port opened, then closed). */
export async function closedLoopbackBase(): Promise<string> {
  const { base, close } = await listenOnLoopback(createServer());
  await close();
  return base;
}
