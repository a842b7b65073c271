import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { ICON_SHAPES } from '../../web/js/vendor/lucide/icon-shapes.js';
import { ICONS, iconSvg } from '../../scripts/lib/icon-table.mjs';

const modules = fileURLToPath(new URL('../../node_modules', import.meta.url));

// Every element inside the <svg> root with every attribute, read without the
// build's own pattern, so a shape or an attribute it misses shows here.
function sourceShapes(svg) {
  const body = svg.slice(svg.indexOf('>', svg.indexOf('<svg')) + 1, svg.lastIndexOf('</svg>'));
  return [...body.matchAll(/<([^\s/>!]+)([^>]*)>/g)].map(([, tag, attrs]) => [
    tag,
    Object.fromEntries([...attrs.matchAll(/(\S+?)="([^"]*)"/g)].map(([, key, value]) => [key, value])),
  ]);
}

test('every shipped icon draws exactly the shapes of its lucide-static source', () => {
  assert.deepEqual(Object.keys(ICON_SHAPES).sort(), Object.keys(ICONS).sort());
  for (const [name, source] of Object.entries(ICONS)) {
    const expected = sourceShapes(iconSvg(modules, source));
    assert.ok(expected.length > 0, `${source}.svg holds shapes`);
    assert.deepEqual(ICON_SHAPES[name], expected, `icon ${name} (${source}.svg)`);
  }
});
