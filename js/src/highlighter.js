// The code highlighter as the program's script engine runs it. Compiling every grammar up front takes the engine
// over a second, so each grammar is kept as source text and compiled the first time its language (or a language
// that embeds it) is asked for; the program hands the sources in as globalThis.lumaroqData. The table is made at
// build time from the full library, so names, aliases and results are the library's own.
import hljs from 'highlight.js/lib/core';
import grammars from './grammars.generated.js';

// name -> the languages its grammar embeds
const table = grammars.table;
// every name and alias, lower-cased -> the name the full library resolves it to
const names = grammars.names;
const loaded = Object.create(null);
const compiled = Object.create(null);

function load(name) {
    if (loaded[name]) return;
    loaded[name] = true;
    // An indirect eval compiles in the global scope; the text comes from the program's own resources.
    hljs.registerLanguage(name, (0, eval)(globalThis.lumaroqData[name]));
    for (const embedded of table[name]) load(embedded);
}

// The library compiles a grammar's modes at its first highlight, and that can take longer than the highlight's
// time limit on a slow machine; an empty text compiles them and runs nothing else.
function compile(name) {
    if (compiled[name]) return;
    compiled[name] = true;
    hljs.highlight('', {language: name, ignoreIllegals: true});
    for (const embedded of table[name] || []) compile(embedded);
}

// Loads and compiles the language's grammars; the program calls it before highlight, outside highlight's time limit.
function prepare(language) {
    const name = names[String(language).toLowerCase()];
    if (name === undefined) return null;
    load(name);
    compile(name);
    return name;
}

function highlight(code, language) {
    const name = prepare(language);
    if (name === null) return null;
    return hljs.highlight(code, {language: name, ignoreIllegals: true}).value;
}

globalThis.lumaroq = {
    prepare,
    highlight,
    languages: () => grammars.order.slice(),
    registerLanguage: (name, grammar) => {
        loaded[name] = true;
        names[name.toLowerCase()] = name;
        hljs.registerLanguage(name, grammar);
    },
};
