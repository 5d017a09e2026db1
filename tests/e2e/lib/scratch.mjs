// Temporary folders of a test file, removed together when it is done.
//
//   const scratch = scratchDirs();
//   scratch.freshDir(prefix)   -> path   a new empty folder under the system's temp folder
//   scratch.removeAll()                  removes every folder made so far

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function scratchDirs() {
  const dirs = [];
  return {
    freshDir(prefix) {
      const dir = mkdtempSync(join(tmpdir(), prefix));
      dirs.push(dir);
      return dir;
    },
    removeAll() {
      dirs.forEach((dir) => rmSync(dir, { recursive: true, force: true }));
    },
  };
}
