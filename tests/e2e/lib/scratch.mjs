// Temporary folders of a test file, removed together when it is done.
//
//   const scratch = scratchDirs();
//   scratch.freshDir(prefix)   -> path   a new empty folder under the system's temp folder
//   scratch.removeAll()                  removes every folder made so far
//   removeDir(dir)                       removes one folder and all it holds

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The program's web processes may still be writing their caches (the shader cache among
// them) for a moment after the driver stops it; removal tries again while a folder
// refills, rather than failing a test whose checks all passed.
export function removeDir(dir) {
  rmSync(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
}

export function scratchDirs() {
  const dirs = [];
  return {
    freshDir(prefix) {
      const dir = mkdtempSync(join(tmpdir(), prefix));
      dirs.push(dir);
      return dir;
    },
    removeAll() {
      dirs.forEach(removeDir);
    },
  };
}
