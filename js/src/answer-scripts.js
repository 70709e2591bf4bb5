// The scripts that the program runs in its own script engine: code highlighting and TeX to SVG.
// Everything is imported statically: the engine has no loader and nothing is fetched at run time.
import hljs from 'highlight.js';
import {mathjax} from 'mathjax-full/js/mathjax.js';
import {TeX} from 'mathjax-full/js/input/tex.js';
import {SVG} from 'mathjax-full/js/output/svg.js';
import {liteAdaptor} from 'mathjax-full/js/adaptors/liteAdaptor.js';
import {RegisterHTMLHandler} from 'mathjax-full/js/handlers/html.js';
import {AllPackages} from 'mathjax-full/js/input/tex/AllPackages.js';

// Packages that hide errors, or load more code at run time, are left out: an unknown macro must fail.
const texPackages = AllPackages.filter((p) => !['noundefined', 'noerrors', 'autoload', 'require'].includes(p));

let texDocument = null;
let texAdaptor = null;
function texToSvg(tex, display) {
    if (!texDocument) {
        texAdaptor = liteAdaptor();
        RegisterHTMLHandler(texAdaptor);
        const input = new TeX({
            packages: texPackages,
            formatError: (jax, err) => { throw err; },
        });
        const output = new SVG({fontCache: 'none'});
        texDocument = mathjax.document('', {InputJax: input, OutputJax: output});
    }
    const node = texDocument.convert(tex, {display: !!display});
    return texAdaptor.innerHTML(node);
}

function highlight(code, language) {
    if (!hljs.getLanguage(language)) return null;
    return hljs.highlight(code, {language, ignoreIllegals: true}).value;
}

globalThis.lumaroq = {
    highlight,
    texToSvg,
    languages: () => hljs.listLanguages(),
    registerLanguage: (name, grammar) => hljs.registerLanguage(name, grammar),
};
