// Bundles the program's scripts for its script engine and copies the preview library beside them.
// Usage: node build-bundles.mjs <output folder>
import * as esbuild from 'esbuild';
import {copyFileSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const out = process.argv[2];
if (!out) {
    console.error('usage: node build-bundles.mjs <output folder>');
    process.exit(2);
}
mkdirSync(out, {recursive: true});

// The engine turns "__proto__: null" in an object literal into an own property instead of a prototype.
const forEngine = (text) => text.replaceAll('{__proto__:null}', '{}').replaceAll('__proto__:null,', '');

// The highlighter's grammars as the full library registers them: each one's factory as source text (kept out of
// the bundle, which the engine would otherwise lex whole at start), the languages it embeds (its sub-languages),
// and every name and alias resolved as the library does.
function grammarTable() {
    const hljs = require('highlight.js');
    const index = readFileSync(require.resolve('highlight.js/lib/index.js'), 'utf8');
    const files = {};
    for (const m of index.matchAll(/registerLanguage\('([^']+)', require\('\.\/languages\/([^']+)'\)\)/g))
        files[m[1]] = m[2];
    const order = hljs.listLanguages();
    const keyOf = new Map(order.map((name) => [hljs.getLanguage(name), name]));
    const resolve = (name) => keyOf.get(hljs.getLanguage(name));
    const names = {};
    for (const name of order) {
        names[name.toLowerCase()] = name;
        for (const alias of hljs.getLanguage(name).aliases || []) {
            const key = resolve(alias);
            if (key !== undefined) names[alias.toLowerCase()] = key;
        }
    }
    const embeds = (name) => {
        const found = new Set();
        const seen = new Set();
        const walk = (value) => {
            if (value === null || typeof value !== 'object' || seen.has(value)) return;
            seen.add(value);
            if (value.subLanguage !== undefined) {
                for (const sub of [].concat(value.subLanguage)) {
                    const key = resolve(sub);
                    if (key !== undefined && key !== name) found.add(key);
                }
            }
            for (const v of Object.values(value)) walk(v);
        };
        walk(hljs.getLanguage(name));
        return [...found];
    };
    const table = {};
    const sources = {};
    for (const name of order) {
        if (!files[name]) throw new Error(`no grammar file for ${name}`);
        const source = readFileSync(require.resolve(`highlight.js/lib/languages/${files[name]}.js`), 'utf8');
        const factory = esbuild.transformSync(
            `(function(){var module={exports:{}};${source}\n;return module.exports;})()`,
            {minify: true, target: 'es2017', legalComments: 'none'}).code.trim().replace(/;$/, '');
        sources[name] = forEngine(factory);
        table[name] = embeds(name);
    }
    return {grammars: {order, names, table}, sources};
}

const {grammars, sources} = grammarTable();
writeFileSync(join(out, 'highlighter-grammars.json'), JSON.stringify(sources));
const generated = {
    name: 'grammars',
    setup(build) {
        build.onResolve({filter: /grammars\.generated\.js$/}, () => ({path: 'grammars', namespace: 'grammars'}));
        build.onLoad({filter: /.*/, namespace: 'grammars'},
                     () => ({contents: `export default ${JSON.stringify(grammars)};`, loader: 'js'}));
    },
};

// Every MathML node of a formula keeps its attributes in a chain of three objects, each the prototype of the next.
// The engine walks all of its object shapes whenever an object that is already a prototype gains a property, so
// filling the defaults after they became a prototype cost a walk per default of every node: more than half of each
// formula's time. Filling them first does the same, without the walks.
const attributesOrder = {
    name: 'attributes-order',
    setup(build) {
        build.onLoad({filter: /mathjax-full[\\/]js[\\/]core[\\/]MmlTree[\\/]Attributes\.js$/}, (args) => {
            const before = [
                '        this.defaults = Object.create(global);',
                '        this.inherited = Object.create(this.defaults);',
                '        this.attributes = Object.create(this.inherited);',
                '        Object.assign(this.defaults, defaults);',
            ].join('\n');
            const after = [
                '        this.defaults = Object.create(global);',
                '        Object.assign(this.defaults, defaults);',
                '        this.inherited = Object.create(this.defaults);',
                '        this.attributes = Object.create(this.inherited);',
            ].join('\n');
            const text = readFileSync(args.path, 'utf8').replaceAll('\r\n', '\n');
            if (!text.includes(before))
                throw new Error(`${args.path} no longer has the constructor this build reorders`);
            return {contents: text.replace(before, after), loader: 'js'};
        });
    },
};

for (const name of ['highlighter', 'typesetter']) {
    const result = await esbuild.build({
        entryPoints: [join(here, `src/${name}.js`)],
        bundle: true,
        format: 'iife',
        target: 'es2017',
        minify: true,
        legalComments: 'none',
        write: false,
        logLevel: 'warning',
        plugins: [generated, attributesOrder],
    });
    writeFileSync(join(out, `${name}.js`), forEngine(result.outputFiles[0].text));
}
// Mermaid ships a classic script build; the preview pages load it from the program, never from a network.
copyFileSync(join(here, 'node_modules/mermaid/dist/mermaid.min.js'), join(out, 'mermaid.min.js'));
