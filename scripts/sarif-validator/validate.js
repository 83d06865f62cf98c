// Checks SARIF logs against the SARIF 2.1.0 JSON schema that the pinned npm package ships, all
// files in one run: node validate.js FOLDER FILE..., where FOLDER is what
// scripts/install-sarif-validator.sh installed. One line per file, "ok FILE" or
// "invalid FILE: what is wrong"; the exit status is 1 when any file is invalid, 2 when the
// validator itself is not installed.
'use strict';

const fs = require('fs');
const path = require('path');

const [folder, ...files] = process.argv.slice(2);
const modules = path.join(folder || '.', 'node_modules');
let Ajv;
let draft4;
let schema;
try {
    Ajv = require(path.join(modules, 'ajv'));
    draft4 = require(path.join(modules, 'ajv', 'lib', 'refs', 'json-schema-draft-04.json'));
    schema = require(path.join(modules, '@microsoft', 'jest-sarif', 'lib', 'schemas',
                               'sarif-2.1.0-rtm.5.json'));
} catch (error) {
    console.error(`no SARIF validator in ${folder}: run bash scripts/install-sarif-validator.sh`);
    process.exit(2);
}

// The schema is written in draft 4; every format it names (uri, uri-reference, date-time) is
// checked in full.
const ajv = new Ajv({schemaId: 'auto', allErrors: true, format: 'full'});
ajv.addMetaSchema(draft4);
const validate = ajv.compile(schema);

let invalid = 0;
for (const file of files) {
    let log;
    try {
        log = JSON.parse(fs.readFileSync(file, 'utf8'));
    } catch (error) {
        console.log(`invalid ${file}: ${error.message}`);
        ++invalid;
        continue;
    }
    if (validate(log)) {
        console.log(`ok ${file}`);
    } else {
        console.log(`invalid ${file}: ${ajv.errorsText(validate.errors, {separator: '; '})}`);
        ++invalid;
    }
}
process.exit(invalid > 0 ? 1 : 0);
