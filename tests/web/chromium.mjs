// The system's Chromium, never a browser download: the one on PATH, or PLINKSTONE_CHROMIUM.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

export function findChromium() {
  if (process.env.PLINKSTONE_CHROMIUM) return process.env.PLINKSTONE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium), or set PLINKSTONE_CHROMIUM');
}
