// Tests only: stand-ins for the coach's outside services on loopback, answering with the
// providers' public wire formats (Ollama /api/chat, OpenAI-style /v1/chat/completions).
import { createServer, type IncomingHttpHeaders, type ServerResponse } from 'node:http';
import { listenOnLoopback } from '../../server/testing/localTestServer';

export interface ProviderRequest {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface FakeProviderOptions {
  /** Assistant texts, handed out one per chat request; null means a message without content. */
  replies?: (string | null)[];
  /** Models the Ollama stand-in has pulled. */
  ollamaModels?: string[];
  /** When set, the cloud stand-in demands "Bearer {key}". */
  cloudKey?: string;
  /** Forces a status on every request, with the provider's error body. */
  status?: number;
  /** Answers every request with a redirect to this origin, same path. */
  redirectTo?: string;
  /** Answers every request with status 200 and this text, as a broken proxy might. */
  rawBody?: string;
}

export interface FakeProviders {
  base: string;
  seen: ProviderRequest[];
  close(): Promise<void>;
}

function send(res: ServerResponse, status: number, body: unknown, type = 'application/json') {
  res.writeHead(status, { 'Content-Type': type });
  res.end(typeof body === 'string' ? body : JSON.stringify(body));
}

const openAiError = (message: string, code: string) => ({
  error: { message, type: 'invalid_request_error', param: null, code },
});

export async function startFakeProviders(
  options: FakeProviderOptions = {},
): Promise<FakeProviders> {
  const seen: ProviderRequest[] = [];
  const replies = [...(options.replies ?? ['Bonne question.'])];
  const nextReply = () => (replies.length > 1 ? replies.shift()! : replies[0]);

  const ollama = (res: ServerResponse, req: Record<string, unknown>) => {
    const model = String(req.model ?? '');
    if (!(options.ollamaModels ?? [model]).includes(model)) {
      return send(res, 404, { error: `model "${model}" not found, try pulling it first` });
    }
    const content = nextReply();
    const message = content === null ? { role: 'assistant' } : { role: 'assistant', content };
    const created_at = new Date().toISOString();
    if (req.stream === false) {
      return send(res, 200, {
        model,
        created_at,
        message,
        done_reason: 'stop',
        done: true,
        total_duration: 4883583458,
        load_duration: 1334875,
        prompt_eval_count: 26,
        prompt_eval_duration: 342546000,
        eval_count: 282,
        eval_duration: 4535599000,
      });
    }
    // Ollama streams newline-delimited JSON unless asked not to.
    const chunks = [
      { model, created_at, message: { role: 'assistant', content: content ?? '' }, done: false },
      {
        model,
        created_at,
        message: { role: 'assistant', content: '' },
        done_reason: 'stop',
        done: true,
      },
    ];
    send(res, 200, chunks.map((c) => JSON.stringify(c)).join('\n') + '\n', 'application/x-ndjson');
  };

  const cloud = (
    res: ServerResponse,
    headers: IncomingHttpHeaders,
    req: Record<string, unknown>,
  ) => {
    if (options.cloudKey !== undefined && headers.authorization !== `Bearer ${options.cloudKey}`) {
      const message = headers.authorization
        ? 'Incorrect API key provided.'
        : "You didn't provide an API key.";
      return send(res, 401, openAiError(message, 'invalid_api_key'));
    }
    const content = nextReply();
    send(res, 200, {
      id: 'chatcmpl-B9MBs8CjcvOU2jLn4n570S5qMJKcT',
      object: 'chat.completion',
      created: Math.floor(Date.now() / 1000),
      model: String(req.model ?? ''),
      choices: [
        {
          index: 0,
          message: { role: 'assistant', content, refusal: null },
          logprobs: null,
          finish_reason: 'stop',
        },
      ],
      usage: { prompt_tokens: 19, completion_tokens: 10, total_tokens: 29 },
      system_fingerprint: 'fp_fake',
    });
  };

  const server = createServer((request, res) => {
    let raw = '';
    request.on('data', (chunk: Buffer) => (raw += chunk.toString()));
    request.on('end', () => {
      const path = request.url ?? '';
      seen.push({ method: request.method ?? '', path, headers: request.headers, body: raw });
      if (options.redirectTo !== undefined) {
        res.writeHead(307, { Location: options.redirectTo + path });
        return res.end();
      }
      if (options.rawBody !== undefined) return send(res, 200, options.rawBody, 'text/html');
      if (options.status !== undefined) return send(res, options.status, { error: 'unavailable' });
      if (request.method !== 'POST') return send(res, 405, { error: 'method not allowed' });
      let body: Record<string, unknown>;
      try {
        body = JSON.parse(raw) as Record<string, unknown>;
      } catch {
        return send(res, 400, { error: 'invalid JSON' });
      }
      if (path === '/api/chat') return ollama(res, body);
      if (path === '/v1/chat/completions') return cloud(res, request.headers, body);
      if (path === '/api/coach/explain') {
        return send(res, 200, {
          provider: 'server_dave',
          model: 'coach-1',
          explanation: nextReply(),
        });
      }
      send(res, 404, '404 page not found', 'text/plain');
    });
  });
  return { ...(await listenOnLoopback(server)), seen };
}
