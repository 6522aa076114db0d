// Compiles each formula of the JSON array on stdin as Typst math and prints,
// per formula, {"ok": true, "repr": <repr of the equation body>} or
// {"ok": false, "error": <first diagnostic>}.
const path = require('path');
const { NodeCompiler } = require('@myriaddreamin/typst-ts-node-compiler');

const formulas = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const compiler = NodeCompiler.create({});
const results = formulas.map((formula, i) => {
    const main = `#let f = $ ${formula} $\n#metadata(repr(f.body)) <body>\n#f\n`;
    // Each formula is a main file of its own path (in memory, nothing is
    // written): the compiler takes one path's new text of the same length
    // for the old one and answers the previous formula's result.
    const file = path.join(process.cwd(), `formula-${i}.typ`);
    compiler.addSource(file, main);
    const compiled = compiler.compile({ mainFilePath: file });
    const diagnostics = compiled.takeDiagnostics();
    if (!compiled.result) {
        const first = diagnostics && diagnostics.shortDiagnostics.length ? diagnostics.shortDiagnostics[0].message : 'failed';
        return { ok: false, error: first };
    }
    return { ok: true, repr: compiler.query(compiled.result, { selector: '<body>' })[0].value };
});
process.stdout.write(JSON.stringify(results));
