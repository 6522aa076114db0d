// Reads each AsciiMath formula of the JSON array on stdin with asciimath2tex
// and prints the LaTeX it gives, as a JSON array.
const AsciiMathParser = require('asciimath2tex');

const formulas = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const Parser = AsciiMathParser.default || AsciiMathParser;
const parser = new Parser();
process.stdout.write(JSON.stringify(formulas.map((formula) => parser.parse(formula))));
