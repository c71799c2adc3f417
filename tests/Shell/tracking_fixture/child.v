module child(
    input            clk_in,
    input            rst_n,
    output reg [7:0] q
);
    // counts every clk_in edge
    always @(posedge clk_in or negedge rst_n)
        if (!rst_n) q <= 8'd0;
        else        q <= q + 8'd1;
endmodule
