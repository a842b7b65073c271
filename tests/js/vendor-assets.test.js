import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
const outputs = () => ['web/fonts', 'web/js/vendor/lucide'].flatMap((dir) =>
  readdirSync(join(root, dir)).map((name) => join(root, dir, name)));
const times = () => Object.fromEntries(outputs().map((path) => [path, statSync(path).mtimeMs]));

// The build packs web/ again whenever a file there is newer than the pack.
test('running the asset copy again touches nothing that is already up to date', () => {
  const run = () => execFileSync(process.execPath, [join(root, 'scripts', 'vendor-assets')], { cwd: root });
  run();
  const before = times();
  assert.ok(Object.keys(before).length > 10);
  run();
  assert.deepEqual(times(), before);
});
