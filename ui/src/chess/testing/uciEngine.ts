// Test support: a Stockfish session driven over UCI exactly like the desktop host's
// `engine_analyze` command, so interface code can be exercised against the real engine
// without the host. Node only.
import { spawn, type ChildProcessByStdio } from 'node:child_process';
import type { Readable, Writable } from 'node:stream';

export const STOCKFISH_PATH = process.env.PAWNFORGE_STOCKFISH ?? '/usr/games/stockfish';

/** Same bounds as the host: FEN at most 100 bytes, no control characters. */
function checkFen(fen: string): void {
  // eslint-disable-next-line no-control-regex
  if (Buffer.byteLength(fen, 'utf8') > 100 || /[\u0000-\u001f\u007f-\u009f]/.test(fen)) {
    throw new Error('FEN invalide');
  }
}

const clamp = (value: number, low: number, high: number): number =>
  value < low ? low : value > high ? high : value;

class Session {
  private readonly proc: ChildProcessByStdio<Writable, Readable, null>;
  private pending = '';
  private readonly queue: string[] = [];
  private waiter: { resolve: (line: string) => void; reject: (e: Error) => void } | undefined;
  private ended = false;

  constructor(
    path: string,
    private readonly options: EngineOptions,
  ) {
    this.proc = spawn(path, [], { stdio: ['pipe', 'pipe', 'ignore'] });
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk: string) => {
      this.pending += chunk;
      let nl: number;
      while ((nl = this.pending.indexOf('\n')) >= 0) {
        this.push(this.pending.slice(0, nl).trim());
        this.pending = this.pending.slice(nl + 1);
      }
    });
    const stop = (error?: Error) => {
      this.ended = true;
      const w = this.waiter;
      this.waiter = undefined;
      w?.reject(error ?? new Error("Stockfish s'est arrêté"));
    };
    this.proc.on('error', (e) => stop(new Error(`Stockfish introuvable (${path}) : ${e.message}`)));
    this.proc.on('close', () => stop());
    this.proc.stdin.on('error', () => stop());
  }

  private push(line: string): void {
    const w = this.waiter;
    if (w) {
      this.waiter = undefined;
      w.resolve(line);
    } else this.queue.push(line);
  }

  private nextLine(): Promise<string> {
    const line = this.queue.shift();
    if (line !== undefined) return Promise.resolve(line);
    if (this.ended) return Promise.reject(new Error("Stockfish s'est arrêté"));
    return new Promise((resolve, reject) => (this.waiter = { resolve, reject }));
  }

  send(text: string): void {
    if (this.ended) throw new Error("Stockfish s'est arrêté");
    this.proc.stdin.write(`${text}\n`);
  }

  async readUntil(prefix: string): Promise<string[]> {
    const lines: string[] = [];
    for (;;) {
      const line = await this.nextLine();
      lines.push(line);
      if (line.startsWith(prefix)) return lines;
    }
  }

  async start(): Promise<void> {
    this.send('uci');
    await this.readUntil('uciok');
    this.send(`setoption name Threads value ${this.options.threads}`);
    this.send(`setoption name Hash value ${this.options.hashMb}`);
  }

  async search(fen: string, depth: number, multipv: number, nodes?: number): Promise<string[]> {
    checkFen(fen);
    this.send(`setoption name MultiPV value ${clamp(multipv, 1, 6)}`);
    // A repeatable search starts from an empty hash table.
    if (nodes) this.send('ucinewgame');
    this.send('isready');
    await this.readUntil('readyok');
    this.send(`position fen ${fen}`);
    this.send(nodes ? `go nodes ${nodes}` : `go depth ${clamp(depth, 1, 22)} movetime 8000`);
    return this.readUntil('bestmove');
  }

  end(): void {
    this.ended = true;
    this.proc.kill('SIGKILL');
  }
}

export interface EngineOptions {
  threads: number;
  hashMb: number;
}

/** The host's live engine; its review engines run one thread on a 16 MB hash. */
export const LIVE_ENGINE: EngineOptions = { threads: 2, hashMb: 64 };
export const REVIEW_ENGINE: EngineOptions = { threads: 1, hashMb: 16 };

/**
 * One engine session at a time, searches strictly one after another, a failed search ends the
 * session and the next call starts a fresh engine — the host's rules.
 */
export class UciEngine {
  private session: Session | undefined;
  private chain: Promise<unknown> = Promise.resolve();
  /** Number of searches run so far. */
  searches = 0;

  constructor(
    private readonly path: string = STOCKFISH_PATH,
    private readonly options: EngineOptions = LIVE_ENGINE,
  ) {}

  private locked<T>(work: () => Promise<T>): Promise<T> {
    const run = this.chain.then(work, work);
    this.chain = run.catch(() => undefined);
    return run;
  }

  /** `engine_analyze`: the engine's lines after "readyok" up to and including "bestmove". */
  analyze(fen: string, depth: number, multipv: number, nodes?: number): Promise<string[]> {
    return this.locked(async () => {
      if (!this.session) {
        const session = new Session(this.path, this.options);
        try {
          await session.start();
        } catch (e) {
          session.end();
          throw e;
        }
        this.session = session;
      }
      try {
        const lines = await this.session.search(fen, depth, multipv, nodes);
        this.searches++;
        return lines;
      } catch (e) {
        this.session.end();
        this.session = undefined;
        throw e;
      }
    });
  }

  /** `engine_stop`: waits for a running search, then ends the engine. */
  stop(): Promise<null> {
    return this.locked(async () => {
      this.session?.end();
      this.session = undefined;
      return null;
    });
  }

  /** A stand-in for the host's command bridge, answering the two engine commands. */
  readonly invoke = (name: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    if (name === 'engine_analyze') {
      const nodes = args.nodes === undefined ? undefined : Number(args.nodes);
      return this.analyze(String(args.fen), Number(args.depth), Number(args.multipv), nodes);
    }
    if (name === 'engine_stop') return this.stop();
    return Promise.reject(new Error(`Commande inconnue : ${name}`));
  };
}
