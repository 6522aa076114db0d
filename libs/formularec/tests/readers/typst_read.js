// Compiles each formula of the JSON array on stdin as Typst math and prints,
// per formula, {"ok": true, "repr": <repr of the equation body>} or
// {"ok": false, "error": <first diagnostic>}.
const { NodeCompiler } = require('@myriaddreamin/typst-ts-node-compiler');

const formulas = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const compiler = NodeCompiler.create({});
const results = formulas.map((formula) => {
    const main = `#let f = $ ${formula} $\n#metadata(repr(f.body)) <body>\n#f\n`;
    const compiled = compiler.compile({ mainFileContent: main });
    const diagnostics = compiled.takeDiagnostics();
    if (!compiled.result) {
        const first = diagnostics && diagnostics.shortDiagnostics.length ? diagnostics.shortDiagnostics[0].message : 'failed';
        return { ok: false, error: first };
    }
    return { ok: true, repr: compiler.query(compiled.result, { selector: '<body>' })[0].value };
});
process.stdout.write(JSON.stringify(results));
