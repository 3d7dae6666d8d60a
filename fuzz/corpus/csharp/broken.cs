namespace Broken { class Ok {} class {{{ 
