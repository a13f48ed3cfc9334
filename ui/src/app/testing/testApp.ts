// Tests only: a main-view controller that never leaves the page (no engine, server or sound).
import { AppController } from '../appController';

export function quietApp(): AppController {
  return new AppController({
    address: { search: '', dropQuery() {} },
    requestAnalysis: () => new Promise(() => {}),
    requestReview: () => new Promise(() => {}),
    healthCheck: async () => false,
    playSound: () => {},
    applySoundSettings: () => {},
  });
}
