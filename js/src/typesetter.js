// TeX to SVG as the program's script engine runs it. Everything is imported statically: the engine has no loader
// and nothing is fetched at run time.
import {mathjax} from 'mathjax-full/js/mathjax.js';
import {TeX} from 'mathjax-full/js/input/tex.js';
import {SVG} from 'mathjax-full/js/output/svg.js';
import {liteAdaptor} from 'mathjax-full/js/adaptors/liteAdaptor.js';
import {RegisterHTMLHandler} from 'mathjax-full/js/handlers/html.js';
import {AllPackages} from 'mathjax-full/js/input/tex/AllPackages.js';

// Packages that hide errors, or load more code at run time, are left out: an unknown macro must fail.
const texPackages = AllPackages.filter((p) => !['noundefined', 'noerrors', 'autoload', 'require'].includes(p));

// Made while the bundle loads, as is a first formula: that work is the engine's start, not the first formula's,
// which would otherwise spend much of its time limit on it.
const texAdaptor = liteAdaptor();
RegisterHTMLHandler(texAdaptor);
const texDocument = mathjax.document('', {
    InputJax: new TeX({packages: texPackages, formatError: (jax, err) => { throw err; }}),
    OutputJax: new SVG({fontCache: 'none'}),
});
texDocument.convert('\\frac{a}{b}', {display: true});

function texToSvg(tex, display) {
    return texAdaptor.innerHTML(texDocument.convert(tex, {display: !!display}));
}

globalThis.lumaroq = {texToSvg};
