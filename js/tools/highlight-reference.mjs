// Prints highlight.js's HTML, as node runs it, for the sample file in every language, as JSON by language name:
// the reference that the program's own engine is compared with.
import hljs from 'highlight.js';
import {readFileSync} from 'node:fs';

const sample = readFileSync(process.argv[2], 'utf8');
const out = {};
for (const language of hljs.listLanguages())
    out[language] = hljs.highlight(sample, {language, ignoreIllegals: true}).value;
process.stdout.write(JSON.stringify(out));
