// Bundles the program's scripts for its script engine and copies the preview library beside them.
// Usage: node build-bundles.mjs <output folder>
import * as esbuild from 'esbuild';
import {copyFileSync, mkdirSync, writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
    console.error('usage: node build-bundles.mjs <output folder>');
    process.exit(2);
}
mkdirSync(out, {recursive: true});

const result = await esbuild.build({
    entryPoints: [join(here, 'src/answer-scripts.js')],
    bundle: true,
    format: 'iife',
    target: 'es2017',
    minify: true,
    legalComments: 'none',
    write: false,
    logLevel: 'warning',
});
// The engine turns "__proto__: null" in an object literal into an own property instead of a prototype.
const text = result.outputFiles[0].text.replaceAll('{__proto__:null}', '{}').replaceAll('__proto__:null,', '');
writeFileSync(join(out, 'answer-scripts.js'), text);
// Mermaid ships a classic script build; the preview pages load it from the program, never from a network.
copyFileSync(join(here, 'node_modules/mermaid/dist/mermaid.min.js'), join(out, 'mermaid.min.js'));
