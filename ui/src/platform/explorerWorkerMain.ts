// Entry point of the explorer's worker (see platform/explorerWorker.ts).
import {
  ExplorerService,
  type ExplorerReply,
  type ExplorerRequest,
} from '../explorer/explorerService';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ExplorerRequest>) => void) | null;
  postMessage(reply: ExplorerReply): void;
};

const service = new ExplorerService();
scope.onmessage = (event) => {
  const reply = service.handle(event.data);
  if (reply) scope.postMessage(reply);
};
