// The explorer's index lives on a worker of its own, so building it over 20,000 games never
// stalls the page. Built into the page's script (an inline worker), like the backup worker.
import ExplorerWorker from './explorerWorkerMain?worker&inline';
import {
  ExplorerService,
  type ExplorerReply,
  type ExplorerRequest,
} from '../explorer/explorerService';

/** Where explorer requests go and replies come from. */
export interface ExplorerPort {
  post(request: ExplorerRequest): void;
  onReply: ((reply: ExplorerReply) => void) | null;
  close(): void;
}

/** The same service on the page, one request per task: for pages that cannot start a worker. */
export function pagePort(): ExplorerPort {
  const service = new ExplorerService();
  const port: ExplorerPort = {
    onReply: null,
    post(request) {
      setTimeout(() => {
        const reply = service.handle(request);
        if (reply) port.onReply?.(reply);
      }, 0);
    },
    close() {
      port.onReply = null;
    },
  };
  return port;
}

/** A port to a new worker, or to the page's own service where no worker can start. */
export function startExplorerPort(): ExplorerPort {
  let worker: Worker;
  try {
    if (typeof Worker === 'undefined') return pagePort();
    worker = new ExplorerWorker();
  } catch {
    return pagePort();
  }
  const port: ExplorerPort = {
    onReply: null,
    post: (request) => worker.postMessage(request),
    close: () => worker.terminate(),
  };
  worker.onmessage = (event: MessageEvent<ExplorerReply>) => port.onReply?.(event.data);
  worker.onerror = (event) => {
    event.preventDefault();
    console.error("Échec de l'explorateur", event.message);
  };
  return port;
}
